#pragma once
// Name completion for the console's input line and its "!" lines in the document: the candidates,
// the typed prefix, and the pop-up's key handling as plain state, so the views only draw it.
#include "calculator/engine/ScriptEvaluator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika {

struct CompletionCandidate {
    QString name;
    QString note;

    bool operator==(const CompletionCandidate&) const = default;
};

// The run of letters, marks, decimal digits and "_" that ends at the caret.
QString currentCompletionPrefix(const QString& text, qsizetype caret);
// Variables, then functions, then the help table's command names that begin with the prefix
// (any case); a name already offered hides later ones equal in any case.
QList<CompletionCandidate> consoleCompletions(const QString& prefix, const ScriptVars& vars,
                                              const ScriptFunctions& functions);
// For the document: candidates only when the caret's paragraph starts with "!".
QList<CompletionCandidate> documentCompletions(const QString& text, qsizetype caret, const ScriptVars& vars,
                                               const ScriptFunctions& functions);
// Rows the pop-up shows without scrolling (3 to 9) and whether it needs a scroller.
int completionVisibleRows(qsizetype candidates);
inline bool completionNeedsScroller(qsizetype candidates) {
    return candidates > 9;
}

enum class CompletionKey { Down, Up, Tab, Return, Escape, Other };

// The pop-up's state and key machine for one window.
class CompletionPopup {
public:
    enum class Target { InputLine, Document };

    QList<CompletionCandidate> items; // empty while hidden
    std::optional<qsizetype> selectedRow;
    bool browsed = false;
    Target target = Target::InputLine;

    bool isShown() const { return !items.isEmpty(); }
    void present(QList<CompletionCandidate> candidates, Target where);
    void hide();

    // A key in the console input line while the pop-up may be shown. True when handled; an
    // acceptance replaces the prefix before the caret in text. Unhandled keys go on to the history.
    bool inputLineKey(CompletionKey key, QString& text, qsizetype& caret);
    // A key in the document; true when handled (then no tab or line break is inserted).
    bool documentKey(CompletionKey key, QString& text, qsizetype& caret);
    // Replaces the prefix before the caret by the selected name and closes; without a valid
    // selection it only closes.
    void accept(QString& text, qsizetype& caret);

private:
    bool moveKey(CompletionKey key);
};

// Up and Down over a line's history; position runs from 0 to history.size(). True when handled.
bool historyKey(CompletionKey key, const QStringList& history, qsizetype& position, QString& line);

} // namespace tovrika
