#pragma once
// The console's table of example command lines with their descriptions, the palette's filter and
// the Variables menu's grouping.
#include "calculator/engine/ScriptEvaluator.h"

#include <QList>
#include <QString>

namespace tovrika {

struct CommandHelpRow {
    QString example;
    QString description; // translated

    bool operator==(const CommandHelpRow&) const = default;
};

// The 140 rows in display order; built once, descriptions looked up in the current language.
const QList<CommandHelpRow>& consoleCommandHelp();
// The table as the current translators give it, built anew.
QList<CommandHelpRow> makeCommandHelp();
// The rows whose example or description contains the query (trimmed, any case), in table order.
QList<CommandHelpRow> filterCommandHelp(const QList<CommandHelpRow>& rows, const QString& query);

// One item of the Variables menu: a separator has an empty name and title.
struct VariableMenuItem {
    QString title;
    QString name; // what picking the item appends to the input line
    bool enabled = true;
    bool isSeparator() const { return title.isEmpty(); }

    bool operator==(const VariableMenuItem&) const = default;
};
// User variables, then functions, then constants, separated; "No variables yet" when all are empty.
QList<VariableMenuItem> variablesMenu(const ScriptVars& vars, const ScriptFunctions& functions);

} // namespace tovrika
