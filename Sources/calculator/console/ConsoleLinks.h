#pragma once
// The console document's own links and what a click on one does: "ostdel://N", "ostedit://N" and
// "osttex://N" act on log entry N; "ostins://...?e=EXPR" inserts plot(EXPR) after the clicked
// entry; "ostplot://plot?e=EXPR" (or "ostplot://EXPR") opens a function graph window. Any other
// link comes from a document someone else may have written: only web and mail addresses are
// handed to the desktop, everything else (files, other programs' schemes) is ignored.
#include <QString>
#include <QUrl>
#include <optional>

class QTextDocument;

namespace tovrika {

class ConsoleSession;

namespace platform {
class Workspace;
} // namespace platform

// What the console panel does for the links: the log operations, the replay, block editing.
class ConsoleLinkActions {
public:
    virtual ~ConsoleLinkActions() = default;
    virtual void deleteConsoleCommand(qsizetype index) = 0;
    virtual void startEditingConsoleCommand(qsizetype index) = 0;
    virtual void showLatex(qsizetype index) = 0;
    // Rebuilds the session's log lists (commands, alignments, entry starts) from the document.
    virtual void harvestConsoleDocument() = 0;
    virtual void replayConsole() = 0;
    // A click on an image outside any link; does nothing outside a formula block.
    virtual void editBlock(int position) = 0;
    // A function graph window plotting the expression in x.
    virtual void openGraphWindow(const QString& expression) = 0;
};

struct ConsoleLink {
    enum class Kind { deleteEntry, editEntry, latexEntry, insertPlot, plot, other };
    Kind kind = Kind::other;
    // The entry of the three entry links; none when the id text is no decimal integer.
    std::optional<qint64> index;
    // insertPlot: the "e" value (empty when missing). plot: the expression to graph.
    QString expression;
    // plot: true when the expression came from the host text and is expanded before graphing.
    bool expand = false;
    // other: the address, for the desktop when it is a web or mail one.
    QUrl url;
};

namespace ConsoleLinks {

// The link read from an anchor's href; none when it has no scheme, or is another scheme's
// address that does not parse.
std::optional<ConsoleLink> parse(const QString& href);

enum class Outcome {
    handled,          // a console link, acted on or (invalid id, no expression) taken as done
    openedExternally, // a web or mail address given to the desktop
    ignored,          // not a URL, or a scheme that is neither ours nor allowed outside
};

// A click on a link at a character of the document. Web and mail addresses go to the desktop's
// workspace; without one they are ignored.
Outcome activate(const QString& href, int clickedIndex, ConsoleSession& session, ConsoleLinkActions& actions,
                 platform::Workspace* workspace);
// A click on an image character: its link when it carries one, otherwise block editing.
Outcome activateImage(const QTextDocument* document, int position, ConsoleSession& session,
                      ConsoleLinkActions& actions, platform::Workspace* workspace);

// Web and mail addresses: the only links outside the console's own that are opened.
bool opensExternally(const QUrl& url);

// The log insertion point toggled at a log index: cleared when it already is that index, set
// otherwise; the edit index is cleared either way. Returns the prompt's text ("›" or "＋"); the
// caller then replays the log and focuses the input line.
QString consoleInsertHere(std::optional<qsizetype>& insertIndex, std::optional<qsizetype>& editIndex,
                          qsizetype tag);

} // namespace ConsoleLinks
} // namespace tovrika
