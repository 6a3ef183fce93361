#pragma once
// Rebuilds the word being typed from its keys and, when the word ends, retypes it in the other of
// the enabled English and Russian layouts if it was typed in the wrong one. Also converts on
// demand and undoes its last retype. Runs on the main thread, inside the event tap's callback.
#include "keyboard/Bigrams.h"
#include "keyboard/SwitchWords.h"
#include "platform/Event.h"
#include "platform/InputSources.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tovrika {

class EventSynthesizer;
class Settings;

class AutoSwitcher {
public:
    struct BufferEntry {
        quint16 keyCode = 0;
        char32_t character = 0; // what the key typed in the layout current then, without Shift
        bool shifted = false;   // Shift held and `character` is a letter
    };
    struct PendingUndo {
        QString originalChars;
        int replacementLength = 0;
        platform::InputSourceRef originalSource;
    };
    struct CommittedWord {
        QString visibleChars;
        platform::InputSourceRef visibleSource;
        QString altChars;
        platform::InputSourceRef altSource;
        QString terminator;
        // What the terminator's key types in the other layout, with the same Shift.
        QString altTerminator;
    };
    using Language = Bigrams::Language;

    // The user's word lists are read from `settings` at each word; retypes go out through
    // `synthesizer`. Without sources no word is switched; without sounds a switch is silent.
    AutoSwitcher(Settings& settings, platform::Scheduler& scheduler, EventSynthesizer& synthesizer,
                 platform::InputSources* sources, platform::Sounds* sounds);
    ~AutoSwitcher();
    AutoSwitcher(const AutoSwitcher&) = delete;
    AutoSwitcher& operator=(const AutoSwitcher&) = delete;

    // Every real key-down the tap did not consume; true: swallow the key.
    bool handleKeyDown(const platform::Event& event, quint16 keyCode, quint64 flags);
    // A click moves the caret: the word being typed and what could be converted or undone are gone.
    void handleMouseDown();

    // The convert hotkey with nothing selected: the word being typed, else the word just ended,
    // else undo of the last retype. Each returns true when it queued its work.
    bool forceConvertBuffer();
    bool convertLastCommittedWord();
    bool consumePendingUndoIfAny();
    // The three in that order; the first that acts ends the chain.
    bool runConvertChain();

    // Characters at the index of a shifted buffer entry are upper-cased.
    QString applyCase(const std::vector<char32_t>& chars) const;
    bool looksLikeAcronym() const;

    // The user's lists from the settings, lower-cased, read afresh at each call.
    QSet<QString> forcedRussianSet() const;
    QSet<QString> forcedEnglishSet() const;
    QSet<QString> neverSwitchSet() const;

    // Words in log lines are masked unless this environment variable is 1 (debugging only).
    static constexpr const char* verboseLogVariable = "TOVRIKA_VERBOSE_LOG";

    const std::vector<BufferEntry>& buffer() const { return buffer_; }
    int shiftedLetterCount() const { return shiftedLetterCount_; }
    const std::optional<PendingUndo>& pendingUndo() const { return pendingUndo_; }
    const std::optional<CommittedWord>& lastCommittedWord() const { return lastCommittedWord_; }
    bool inSlashCommand() const { return inSlashCommand_; }
    bool inFlagToken() const { return inFlagToken_; }
    bool inEmail() const { return inEmail_; }

private:
    using Source = platform::InputSourceRef;
    using Chars = std::vector<char32_t>;

    // Words whose layout one word alone cannot tell, kept until the next word ends and retyped with
    // it when that one decides: a short-word switch the next word shows to be English goes back; a
    // run of letters or pairs kept Latin after English go to Russian when the next word does. Kept
    // as the run's text, built as each word joins, so the word end that retypes it has no work per
    // word.
    struct WordsBefore {
        QString visible;    // as they stand in the document, cased, each with its terminator
        QString other;      // the same keys in the other layout, cased, with the same terminators
        int characters = 0; // of `visible`
        int words = 0;
        int lastLetters = 0; // keys of the last word
        // The word with its terminator on each side.
        void add(const CommittedWord& word, int keys);
        bool empty() const { return words == 0; }
    };

    // The two layouts of a word: the current one, the other one, and which is English.
    struct Layouts {
        Source current;
        Source alt;
        Source english;
        Language currentLang;
        Language altLang;
    };
    bool leavesWord(quint16 keyCode);
    std::optional<Layouts> currentLayouts();
    bool endWord(const std::optional<QString>& terminator, const Layouts& layouts);
    bool typeKey(quint16 keyCode, bool shift, const Layouts& layouts);
    bool decideAndSwitch(const std::optional<QString>& terminator, const Source& currentSource,
                         const Source& altSource, Language currentLang, Language altLang, double strictGap);
    bool switchesWithTrailingLetter(const std::optional<QString>& terminator, const Source& currentSource,
                                    const Source& altSource, Language altLang);
    bool listedForSwitch(const QString& alt, Language altLang, const QSet<QString>& forcedRussian,
                         const QSet<QString>& forcedEnglish);
    // The words `before` this one are retyped as their other forms in the same retype.
    bool performSwitch(const QString& originalWord, const QString& altWord,
                       const std::optional<QString>& terminator, const Source& currentSource,
                       const Source& altSource, const WordsBefore& before);
    // Return or Tab after short words held for the word after them, which will not come.
    bool switchHeldAtLineEnd(const Layouts& layouts);
    bool forceFlipSlashCommand(const std::optional<QString>& terminator, const Source& currentSource,
                               const Source& altSource, Language currentLang);
    bool handleEmailAtSign(const Source& englishSource, Language currentLang);
    bool tryConvertFileExtension(const std::optional<QString>& terminator, const Source& currentSource,
                                 const Source& altSource, Language currentLang);
    // Deletes, selects, types and (with recordUndo) leaves a pending undo; queued on the main queue.
    void queueRetype(int deleteCount, const Source& source, const QString& text, const QString& undoText,
                     const Source& undoSource, bool recordUndo);
    void performUndo(const PendingUndo& undo);

    void resetWord();
    void clearModes();
    Chars typedForm(std::size_t from, std::size_t to) const;
    // Empty optional when a key types no single character in `source`.
    std::optional<Chars> otherForm(std::size_t from, std::size_t to, const Source& source) const;

    Settings& settings_;
    platform::Scheduler& scheduler_;
    EventSynthesizer& synthesizer_;
    platform::InputSources* sources_;
    platform::Sounds* sounds_;
    std::vector<BufferEntry> buffer_;
    std::optional<PendingUndo> pendingUndo_;
    std::optional<CommittedWord> lastCommittedWord_;
    double lastInputTime_;
    int shiftedLetterCount_ = 0;
    bool inSlashCommand_ = false;
    bool inFlagToken_ = false;
    bool inEmail_ = false;
    // The word being typed holds repeats of a key that the buffer does not.
    bool wordRepeated_ = false;
    // Since the last blank: a digit or "_" was typed, so the token is a name (t2.txt, report_v2).
    bool tokenIsName_ = false;
    // The word before this one stayed as typed with the English layout current.
    bool previousKeptEnglish_ = false;
    // ...and ended its sentence ("Thanks." "Done!").
    bool previousEndedSentence_ = false;
    // Set by the decision when the short-word list alone switches the word.
    bool shortListSwitch_ = false;
    WordsBefore shortSwitch_;
    // Set by the decision when the short-word list would switch the word but the English word before
    // keeps it Latin.
    bool shortKeptAfterEnglish_ = false;
    // The run of such words right before the one being typed, however long.
    WordsBefore keptShort_;
    // The key ending the word as the other layout types it, with its Shift ("/" on the English layout
    // is "." on the Russian one); empty at Return and Tab. A switched word is followed by this.
    QString endInOther_;
    // Key-downs since the last word end; a word before is retyped with this one only when they are
    // exactly this word and its end.
    int keysSinceWordEnd_ = 0;
    // Queued retypes hold this weakly and do nothing once the switcher is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
