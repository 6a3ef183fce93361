#pragma once
// The numeric built-ins as tables of name, usage text and handler, one table per family. The
// interpreter dispatches through them; the command palette, completion and formula layout can list
// the same names and usage texts.
#include "calculator/engine/BuiltinContext.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tovrika {

// One call of a built-in as its handler sees it.
struct BuiltinCall {
    const QString& name;     // lower-cased as typed; a synonym arrives under its own name
    const QStringList& args; // trimmed argument texts, never empty ("f()" gives one empty argument)
    BuiltinContext& ctx;
    const QString& usage; // the usage text of this name

    QString arg(qsizetype i) const { return i < args.size() ? args[i] : QString(); }
    // The first n arguments as scalars; nothing when one is missing or fails.
    std::optional<std::vector<double>> scalars(int n) const;
    // The call did not fit the built-in: its usage, as a failure.
    BuiltinAnswer fail() const { return BuiltinAnswer::failure(usage); }
};

// Answers the call's result or its failure; never throws on purpose (the dispatch still catches).
using BuiltinHandler = BuiltinAnswer (*)(const BuiltinCall& call);

// A text the built-ins show: an English source string of the "Builtins" table, in the interface
// language.
inline QString builtinText(const char* english) {
    return QCoreApplication::translate("Builtins", english);
}

struct Builtin {
    QString name;
    const char* usage; // English source text of the "Builtins" table; "%1" stands for the name
    BuiltinHandler handler;

    // The usage in the interface language, with the name in place of "%1".
    QString usageText() const { return builtinText(usage).replace(QStringLiteral("%1"), name); }
};

using BuiltinTable = std::vector<Builtin>;

// The four families, each in its own file.
const BuiltinTable& numericMethodsBuiltins();
const BuiltinTable& statisticsBuiltins();
const BuiltinTable& vectorMatrixBuiltins();
const BuiltinTable& elementaryBuiltins();

// Every built-in of the four tables, family by family; the entry of a lower-cased name, or null.
const std::vector<const Builtin*>& allBuiltins();
const Builtin* findBuiltin(const QString& name);

} // namespace tovrika
