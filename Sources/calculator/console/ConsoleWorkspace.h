#pragma once
// The console of one calculator window without its widgets: the document (a QTextDocument that
// outlives mode switches), formula blocks, the log, re-evaluation, the saved state and the edit
// guard. The panel and the text view show it and forward the user's actions here.
#include "calculator/console/ConsoleRichText.h"
#include "calculator/console/ConsoleSession.h"
#include "calculator/console/FormulaBlocks.h"

#include <QList>
#include <QString>
#include <QTextDocument>
#include <functional>
#include <optional>

namespace tovrika {

class ConsoleWorkspace {
public:
    // `plots` draws the plots of commands and outlives the workspace. With a store the saved
    // state goes there (ConsoleSession::useStore).
    ConsoleWorkspace(platform::Defaults& defaults, ScriptEvaluator& evaluator,
                     const ConsolePlotImages& plots = ConsolePlotImages::none(),
                     std::shared_ptr<ConsoleStore> store = {});

    ConsoleSession session;
    consolerich::ConsoleTextDocument document;
    ConsoleLook look;

    // The caret (selection start) of the document view; the view keeps it current.
    int caret = 0;
    std::optional<int> consoleLastCaret;
    std::optional<qint64> consoleEditBlockID;
    std::optional<qsizetype> consoleInsertIndex;
    // "›", "✎" while a block's command is edited, "✎ n" while log entry n is edited.
    QString prompt = QStringLiteral("›");

    // What other console parts plug in: hiding the command frames, the system beep, and who shows
    // the notice when it changes.
    std::function<void()> hideCommandFrames;
    std::function<void()> beep;
    std::function<void()> noticeChanged;

    // Why what is entered is not saved where it belongs right now (another process has the saved
    // console, its folder cannot be used), in the interface's language; empty while it is. Shown
    // beside the document, never part of it: it is about now, and a saved copy would outlive it.
    QString notice() const;

    // Ids of formula blocks, process-wide: never reused while the process runs.
    static qint64& blockCounter();

    // --- panel ---
    // The saved state, read once per window; then the welcome text when the document is empty.
    void restoreOnce();
    // Shows a loaded text (a restore or an import). Entries the log list does not hold lose their
    // log marks and stay as plain content: a replay must not take them for entries of the list.
    void loadDocument(const ConsoleText& text);
    void addWelcomeIfEmpty();
    bool hideFormulas() const;

    // --- formula blocks ---
    // Submits an input line; false for a blank one (nothing recorded).
    bool consoleSubmit(const QString& line);
    void insertFormulaBlock(const QString& command, std::optional<int> position = std::nullopt);
    Qt::Alignment alignmentAtCaret() const;
    int safeInsertLocation() const;
    std::optional<consolerich::Range> blockRange(qint64 id) const;

    // --- re-evaluation and saved state ---
    void recomputeDocument();
    // Shows the document in the look's appearance without running anything: the images are drawn
    // again as they are shown, the texts of blocks and entries take the look's colours. False
    // (and nothing changed) when an image of a block or entry cannot be drawn again (a special
    // plot, a restored image): recompute then.
    bool restyle();
    // Renders every log entry again in its place; the rest of the document stays.
    void replayConsole();
    // With a store, only what changed since the last save is captured and written.
    void saveConsoleState();
    // Shows what the store holds beyond what this console saved (the lines of copies that ended,
    // read aside): the document is saved first, and the new pieces go to their places in it.
    void takeStoredLines();

    // --- log ---
    // Renders entry i at the cursor.
    void runConsoleLine(QTextCursor& cursor, const QString& entry, qsizetype index);
    // Reorders the log lists by the document; answers each old index's new one (-1: gone).
    QList<qsizetype> harvestConsoleDocument();
    void submitConsoleEntry(const QString& text);
    void deleteConsoleCommand(qsizetype index);
    // The entry to load into the input line, or nothing.
    std::optional<QString> startEditingConsoleCommand(qsizetype index);
    // The LaTeX text of entry i; a red line in the document when it has none.
    std::optional<QString> showLatex(qsizetype index);
    void appendConsole(const QString& text, const QColor& color);
    // A line longer than the console runs: told in the document, and nothing else done.
    bool refusedAsTooLong(const QString& line);
    void consoleClearContext();
    void consoleClearProject();
    Qt::Alignment consoleAlignment(qsizetype index) const;

    // --- hidden formulas ---
    // Takes the framed command line out of every block that still shows one, keeping it in the
    // session's hidden frames under the block's id; a later call only takes the new ones.
    void hideFrames();
    // Puts every kept frame back at the start of its block (frames of deleted blocks are dropped).
    void showFrames();

    // --- text view ---
    // The hover button's action: the block with the id, and its own line feed.
    bool deleteBlock(qint64 id);
    // The command of the block at the index, which is now being edited; nothing outside blocks.
    std::optional<QString> editBlock(int index);
    enum class Guard { Allow, Refuse, TookOver };
    // Whether the user may replace [start, start + length) by the text; a "!" line ended with a
    // line feed becomes a formula block (TookOver).
    Guard shouldChangeText(int start, int length, const QString& replacement);
    // Text the user inserted never belongs to a block or an entry.
    void stripMarks(int start, int length);

private:
    // The part of the document that changed since its last save: from `from` to `tail`
    // characters before the end. Nothing changed while `changed` is false.
    struct Changes {
        bool changed = true;
        int from = 0;
        int tail = 0;
        // What the store's saved state was when this document was last saved into it.
        qint64 storeWrites = -1;
        int imagesRevision = -1;
    };
    void noteChange(int from, int added);
    std::optional<ConsoleTextEdit> documentEdit(const ConsoleStore& store) const;

    Changes changes_;
    const ConsolePlotImages& plots_;
    void shiftLogIndexes(qsizetype from, qint64 delta);
    void systemEditDone();
};

} // namespace tovrika
