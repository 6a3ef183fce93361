#pragma once
// What a save of the console changes, field by field, and how two copies' changes of one saved
// state come together: the journal of ConsoleStore.h writes these changes, and a copy of the
// program that finds another copy's saves before its own puts its own after theirs.
#include "calculator/console/ConsoleText.h"
#include "calculator/engine/ScriptEvaluator.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>
#include <utility>

namespace tovrika {

// Everything a console saves.
struct ConsoleState {
    ConsoleText log;
    ScriptVars vars;
    ScriptFunctions funcs;
    QMap<qint64, ConsoleText> hiddenFrames;
    QStringList history;
    QStringList commands;
    QStringList aligns;
    bool light = true;
    // When the line of each block was entered, in milliseconds since the epoch, by block id: the
    // lines two copies entered meanwhile are merged in that order.
    QMap<qint64, qint64> entered;

    bool operator==(const ConsoleState&) const = default;
};

namespace consolestore {

// The first `drop` entries dropped, then the entries [at, at + remove) replaced by `insert`.
struct ListEdit {
    qsizetype drop = 0;
    qsizetype at = 0;
    qsizetype remove = 0;
    QStringList insert;
};

// The smallest edit (none when the lists are equal).
std::optional<ListEdit> diffList(const QStringList& old, const QStringList& now);
// False, and the list unchanged, when the edit does not fit it.
bool applyList(QStringList& list, const ListEdit& e);

bool sameNumber(double a, double b);

template <typename Map, typename Same>
std::optional<std::pair<Map, QList<typename Map::key_type>>> diffMap(const Map& old, const Map& now,
                                                                     Same same) {
    Map set;
    QList<typename Map::key_type> unset;
    for (auto it = now.begin(); it != now.end(); ++it) {
        const auto was = old.constFind(it.key());
        if (was == old.constEnd() || !same(*was, *it)) set.insert(it.key(), *it);
    }
    for (auto it = old.begin(); it != old.end(); ++it)
        if (!now.contains(it.key())) unset.append(it.key());
    if (set.isEmpty() && unset.isEmpty()) return std::nullopt;
    return std::pair{set, unset};
}

template <typename Map> void applyMap(Map& map, const Map& set, const QList<typename Map::key_type>& unset) {
    for (const auto& key : unset)
        map.remove(key);
    for (auto it = set.begin(); it != set.end(); ++it)
        map.insert(it.key(), *it);
}

// Block ids. A copy of the program numbers its new blocks after the largest id it has seen, so two
// copies that save into one folder can give one id to two different blocks. Before its change goes
// on top of the others', a copy gives each id of its own that the folder's state holds for another
// block a new one, and keeps to that choice for as long as its console shows its own ids.
//
// Every block id the state uses: the document's, and the hidden frames' keys and texts'.
QSet<qint64> blockIds(const ConsoleState& state);
// The ids of the text (or the state) put through `ids`; an id it does not hold stays.
void renumber(ConsoleText& text, const QMap<qint64, qint64>& ids);
void renumber(ConsoleState& state, const QMap<qint64, qint64>& ids);
// The ids `mine` (a change of `base`, the state the copy saved last) uses as they are to be saved
// on top of `stored`: an id `base` holds keeps what `chosen` says (itself when nothing); a new one
// keeps itself unless a block of `stored` or another of mine's already has it, and takes an id no
// one uses then. `chosen` (own id -> saved id) learns the new choices. Only the ids that change are
// in the result.
QMap<qint64, qint64> savedIds(QMap<qint64, qint64>& chosen, const ConsoleState& base,
                              const ConsoleState& stored, const ConsoleState& mine);

// `mine` and `theirs` both changed `base`; `mineEdit` is mine's change of base's document. The
// result keeps every change of theirs and puts mine's on top: a value both changed takes mine's,
// an entry mine added to the history follows theirs, and where both changed the same stretch of
// the document or a list, mine's new part goes after theirs and nothing of theirs is removed. A
// change inside one block that theirs still has as base had it goes into that block wherever it
// now stands. Log entries are marked (and linked) in each document by their places in its own
// list: the marks of both go to where their entries stand in the merged list, and a mark of an
// entry the merged list no longer has is dropped, so none names another entry; each entry's
// alignment letter goes with its entry. Where the spliced texts would show an entry or a block
// twice, run parts of both sides' copies together, or put an entry out of the merged list's order
// or on another entry's line (both drew the log or evaluated the blocks again), the document is
// made again piece by piece: every entry, block and other line once, in theirs' order with mine's
// new pieces before the next piece both show, as the side that changed it shows it, and the
// entries in the list's order. Both states number their blocks alike (savedIds, renumber). `edit`
// is the change of theirs' document that gives the result's (the result's log is theirs').
// The blocks of a text made of whole formula blocks only, each with the line feed after it, by id
// and text in order; nothing when it holds anything else (a log entry, a line of no block, a block
// in two places).
std::optional<QList<std::pair<qint64, ConsoleText>>> wholeBlocks(const ConsoleText& text);
// `piece` put at the end of `to`, in time linear in the piece.
void appendText(ConsoleText& to, const ConsoleText& piece);
// How many of the side's first history entries are base's last ones: what it found before it added.
qsizetype knownEntries(const QStringList& base, const QStringList& side);

ConsoleState merge(const ConsoleState& base, const ConsoleState& theirs, const ConsoleState& mine,
                   const std::optional<ConsoleTextEdit>& mineEdit, std::optional<ConsoleTextEdit>& edit,
                   qsizetype historyKept);

} // namespace consolestore
} // namespace tovrika
