#pragma once
// The window-free state of one console: its document, interpreter, hidden frames, history and log
// lists, with the saved state in the user defaults and the "nml" files. The views show it.
#include "calculator/console/ConsoleDocument.h"
#include "calculator/console/ConsoleStore.h"
#include "calculator/console/ConsoleText.h"
#include "calculator/engine/ScriptEvaluator.h"
#include "platform/Result.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tovrika::platform {
class Defaults;
}

namespace tovrika {

class ConsoleSession {
    // Set when the session has an interpreter of its own; a window's console shares the window's.
    std::unique_ptr<ScriptEvaluator> ownEvaluator_;

public:
    static constexpr qsizetype kMaxHistory = ConsoleStore::kMaxHistory;
    static constexpr qsizetype kMaxSavedDocumentBytes = 12000000;
    static constexpr qsizetype kPlainTextTail = 8000;
    static constexpr int kLogFormat = 21;

    explicit ConsoleSession(platform::Defaults& defaults)
        : ownEvaluator_(std::make_unique<ScriptEvaluator>()), consoleEvaluator(*ownEvaluator_),
          defaults_(defaults) {}
    ConsoleSession(platform::Defaults& defaults, ScriptEvaluator& evaluator)
        : consoleEvaluator(evaluator), defaults_(defaults) {}
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    ScriptEvaluator& consoleEvaluator;
    ConsoleText consoleLog;
    QMap<qint64, ConsoleText> hiddenFrames;
    QStringList consoleHistory;
    qsizetype consoleHistoryIdx = 0;
    std::optional<qsizetype> consoleEditIndex;
    QStringList consoleCommands;
    QStringList consoleAligns;
    QList<qsizetype> consoleEntryStarts;
    std::optional<QString> consoleDocumentURL;
    bool consoleRestored = false;
    qint64 blockCounter = 0;
    // When each block's line was entered (ms since the epoch), by block id.
    QMap<qint64, qint64> blockTimes;
    bool lightAppearance = true;

    // Whether command frames are hidden ("calcConsoleHideFormulas"; false unless a Boolean true).
    bool hideFormulas() const;

    // Keeps the saved state in the store (ConsoleStore.h) instead of the defaults' document keys,
    // when the store's folder can be used. The defaults still get the small keys.
    void useStore(std::shared_ptr<ConsoleStore> store);
    // The store saves go to; none without one, or when its folder cannot be used.
    ConsoleStore* store() const { return store_ && store_->usable() ? store_.get() : nullptr; }
    // The store's folder when it cannot be used: saves go to the defaults then, and the next
    // session that can use the folder adds them to it.
    std::optional<QString> unusableStoreFolder() const;
    // The most the preferences hold of what a session keeps for the store (the state it started
    // from and the one it saved last), well inside the preferences file's own bound with the document
    // beside it.
    static constexpr qsizetype kMaxKeptForStoreBytes = 8 * 1024 * 1024;
    // The lines entered while the store's folder could not be used that the preferences could not
    // take (the largest go first), as their commands; empty when everything is kept.
    const QStringList& notKept() const { return notKept_; }
    // The preferences took none of them.
    bool nothingKept() const { return nothingKept_; }
    // Counts the saves into the store, so a console that tracks its document's changes since its
    // last save knows when another save came between.
    qint64 storeWrites() const { return storeWrites_; }

    // Writes every console key of the defaults from the fields above (with a store: the state
    // into the store and the small keys into the defaults).
    void saveConsoleState();
    // With a store: saves the document as the saved one changed by `edit` (none: the same text);
    // consoleLog becomes that document. False when the store could not be written.
    bool saveConsoleState(const std::optional<ConsoleTextEdit>& edit);
    // Why saves into the store fail, once per run of failures (a save that waits for another
    // process's lock is none): nothing when the last save was made or this was told already.
    std::optional<QString> untoldSaveFault();
    // Reads the saved state into the fields: the store's when it holds one, else the defaults'; a
    // key missing or of another type leaves its field. What a session saved into the defaults
    // while the store's folder could not be used goes into the store first.
    void restoreConsoleState();
    // Shows the store's state now (its fields; consoleLog becomes its document): this console's
    // saved state becomes it.
    void adoptStored(ConsoleStore& store);

    // Writes an "nml" document; on failure the old file and consoleDocumentURL stay as they were.
    Result<bool> saveConsoleDocument(const QString& path);
    // False when there is no open document yet (the caller asks for a name instead).
    std::optional<Result<bool>> consoleQuickSave();
    // Reads a document; on any error nothing of the session changes.
    Result<bool> consoleImport(const QString& path);
    // The Markdown snapshot written to the path; consoleDocumentURL does not change.
    Result<bool> exportMarkdown(const QString& path, const QDateTime& when) const;

private:
    ConsoleState storedFields() const;
    void saveSmallKeys();
    // Keeps what this session saves while its store's folder cannot be used for the next session
    // that can use it: the state the session started from (once) and the state it saved last.
    // Returns the document as kept, without the lines that did not fit.
    ConsoleText keepForTheStore();
    void handOverToTheStore(ConsoleStore& store);
    void restoreFromDefaults();

    platform::Defaults& defaults_;
    std::shared_ptr<ConsoleStore> store_;
    qint64 storeWrites_ = 0;
    QString saveFault_;
    bool saveFaultTold_ = false;
    // The state restoreConsoleState() read from the defaults.
    std::optional<ConsoleState> restoredFromDefaults_;
    // Kept in the defaults and not handed to the store yet: the keys stay.
    bool keptForTheStore_ = false;
    QStringList notKept_;
    bool nothingKept_ = false;
    // The blocks of the state the kept lines start from: those are never left out.
    std::optional<QSet<qint64>> keptBaseIds_;
};

// The last n user-perceived characters of a text (all of it when shorter).
QString lastGraphemes(const QString& text, qsizetype n);

} // namespace tovrika
