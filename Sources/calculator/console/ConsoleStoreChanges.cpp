#include "calculator/console/ConsoleStoreChanges.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tovrika::consolestore {
namespace {

ListEdit listEdit(const QStringList& old, const QStringList& now, qsizetype drop) {
    const qsizetype oldSize = old.size() - drop;
    qsizetype shorter = std::min(oldSize, now.size());
    qsizetype head = 0;
    while (head < shorter && old[drop + head] == now[head])
        ++head;
    shorter -= head;
    qsizetype tail = 0;
    while (tail < shorter && old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    return {drop, head, oldSize - head - tail, now.mid(head, now.size() - head - tail)};
}

struct Span {
    qsizetype at = 0;
    qsizetype remove = 0;
    qsizetype inserted = 0;
};

// Where a change of base [at, at + remove) lands once `their` change of base is made: after it
// when it follows it, or when both insert at one place (theirs was saved first); where the two
// overlap, mine's new part goes right after theirs and removes nothing.
std::pair<qsizetype, qsizetype> rebase(qsizetype at, qsizetype remove, const Span& their) {
    const bool bothInsertHere = remove == 0 && their.remove == 0 && at == their.at;
    if (at + remove <= their.at && !bothInsertHere) return {at, remove};
    if (at >= their.at + their.remove) return {at - their.remove + their.inserted, remove};
    return {their.at + their.inserted, 0};
}

QStringList mergeList(const QStringList& base, const QStringList& theirs, const QStringList& mine) {
    if (mine == base) return theirs;
    if (theirs == base) return mine;
    const ListEdit ours = listEdit(base, mine, 0), their = listEdit(base, theirs, 0);
    const auto [at, remove] = rebase(ours.at, ours.remove, {their.at, their.remove, their.insert.size()});
    return theirs.mid(0, at) + ours.insert + theirs.mid(at + remove);
}

// The log's entries merged as mergeList does, with where each entry of theirs and of mine stands
// in the result (-1: it is not there), so the document's marks can follow their entries.
struct EntryMerge {
    QStringList list;
    QList<qsizetype> theirs;
    QList<qsizetype> mine;
};

// Where each entry of `before` stands in `after`, matched in order (-1: not there); each step
// looks only forward, so it takes time linear in both.
QList<qsizetype> keptEntries(const QStringList& before, const QStringList& after) {
    QHash<QString, QList<qsizetype>> places;
    for (qsizetype k = 0; k < after.size(); ++k)
        places[after[k]].append(k);
    QHash<QString, qsizetype> next;
    QList<qsizetype> out;
    qsizetype last = -1;
    for (const QString& entry : before) {
        const auto found = places.constFind(entry);
        qsizetype& i = next[entry];
        while (found != places.constEnd() && i < found->size() && (*found)[i] <= last)
            ++i;
        if (found == places.constEnd() || i >= found->size()) {
            out.append(-1);
            continue;
        }
        last = (*found)[i++];
        out.append(last);
    }
    return out;
}

EntryMerge mergeEntries(const QStringList& base, const QStringList& theirs, const QStringList& mine) {
    const ListEdit ours = listEdit(base, mine, 0), their = listEdit(base, theirs, 0);
    const auto [at, remove] = rebase(ours.at, ours.remove, {their.at, their.remove, their.insert.size()});
    const qsizetype added = ours.insert.size();
    auto fromTheirs = [&, at = at, remove = remove](qsizetype k) -> qsizetype {
        if (k < at) return k;
        return k >= at + remove ? k - remove + added : -1;
    };
    // The entries of base that theirs replaced and still has among what it put there (a change
    // that moves entries, or one that inserts between them), found in order.
    const QList<qsizetype> kept = keptEntries(base.mid(their.at, their.remove), their.insert);
    auto fromBase = [&](qsizetype j) -> qsizetype {
        if (j < their.at) return fromTheirs(j);
        if (j >= their.at + their.remove) return fromTheirs(j - their.remove + their.insert.size());
        const qsizetype in = kept[j - their.at];
        return in < 0 ? -1 : fromTheirs(their.at + in);
    };
    EntryMerge out{theirs.mid(0, at) + ours.insert + theirs.mid(at + remove), {}, {}};
    for (qsizetype k = 0; k < theirs.size(); ++k)
        out.theirs.append(fromTheirs(k));
    for (qsizetype i = 0; i < mine.size(); ++i) {
        if (i < ours.at)
            out.mine.append(fromBase(i));
        else if (i < ours.at + added)
            out.mine.append(at + (i - ours.at));
        else
            out.mine.append(fromBase(i - added + ours.remove));
    }
    return out;
}

bool unmoved(const QList<qsizetype>& places) {
    for (qsizetype i = 0; i < places.size(); ++i)
        if (places[i] != i) return false;
    return true;
}

// An entry's own link: "ostedit://N", "ostdel://N" or "osttex://N".
const QRegularExpression& entryLink() {
    static const QRegularExpression link(QStringLiteral("^(ostedit|ostdel|osttex)://(\\d+)$"));
    return link;
}

// Runs that meet with equal attributes are one run, as a capture of the text has them.
void addSpan(QList<ConsoleSpan>& spans, ConsoleSpan span) {
    if (!spans.isEmpty()) {
        ConsoleSpan& last = spans.last();
        ConsoleSpan joined = span;
        joined.start = last.start;
        joined.length = last.length;
        if (last.start + last.length == span.start && joined == last) {
            last.length += span.length;
            return;
        }
    }
    spans.append(std::move(span));
}

// The entries' marks and links put to their entries' new places; a mark or link of an entry the
// list no longer has goes, so it never acts on another entry.
void moveEntries(ConsoleText& text, const QList<qsizetype>& places) {
    auto placeOf = [&places](qint64 index) -> qint64 {
        return index >= 0 && index < places.size() ? places[index] : -1;
    };
    QList<ConsoleSpan> spans;
    for (ConsoleSpan span : text.spans) {
        if (span.logIndex) {
            const qint64 to = placeOf(*span.logIndex);
            span.logIndex = to >= 0 ? std::optional<qint64>(to) : std::nullopt;
        }
        if (const auto m = entryLink().match(span.link); m.hasMatch()) {
            const qint64 to = placeOf(m.captured(2).toLongLong());
            span.link = to >= 0 ? m.captured(1) + QStringLiteral("://") + QString::number(to) : QString();
        }
        addSpan(spans, std::move(span));
    }
    text.spans = std::move(spans);
}

// `piece` put at the end of `to`.
void append(ConsoleText& to, const ConsoleText& piece) {
    const qsizetype offset = to.text.size();
    to.text += piece.text;
    for (ConsoleSpan span : piece.spans) {
        span.start += offset;
        addSpan(to.spans, std::move(span));
    }
    for (const ConsoleImage& image : piece.images)
        to.images.append({image.position + offset, image.png});
}

// A line feed that ends the line before it, in that line's look but of no entry, block or link.
void endLine(ConsoleText& text) {
    if (text.text.isEmpty() || text.text.endsWith(u'\n')) return;
    ConsoleSpan span;
    if (!text.spans.isEmpty() && text.spans.last().start + text.spans.last().length == text.text.size()) {
        span = text.spans.last();
        span.blockUnit.reset();
        span.logIndex.reset();
        span.blockSource.reset();
        span.blockPlot.reset();
        span.blockFrame = false;
        span.link.clear();
    }
    span.start = text.text.size();
    span.length = 1;
    text.text += u'\n';
    addSpan(text.spans, std::move(span));
}

// Where a document shows a log entry: the characters of its mark, and the line feed after them.
struct EntryRun {
    qint64 index = 0;
    qsizetype start = 0;
    qsizetype end = 0;
};

QList<EntryRun> entryRuns(const ConsoleText& text) {
    QList<EntryRun> out;
    for (const ConsoleSpan& span : text.spans) {
        if (!span.logIndex) continue;
        if (!out.isEmpty() && out.last().index == *span.logIndex && out.last().end == span.start)
            out.last().end = span.start + span.length;
        else
            out.append({*span.logIndex, span.start, span.start + span.length});
    }
    for (qsizetype k = 0; k < out.size(); ++k) {
        EntryRun& run = out[k];
        const bool nextStartsThere = k + 1 < out.size() && out[k + 1].start == run.end;
        if (!nextStartsThere && run.end < text.text.size() && text.text[run.end] == u'\n') ++run.end;
    }
    return out;
}

// Each entry shown once at most, and in the list's order.
bool onceInOrder(const QList<EntryRun>& runs) {
    qint64 last = -1;
    for (const EntryRun& run : runs) {
        if (run.index <= last) return false;
        last = run.index;
    }
    return true;
}

// Each entry on lines of its own.
bool onOwnLines(const ConsoleText& text, const QList<EntryRun>& runs) {
    for (const EntryRun& run : runs) {
        if (run.start > 0 && text.text[run.start - 1] != u'\n') return false;
        if (run.end < text.text.size() && text.text[run.end - 1] != u'\n') return false;
    }
    return true;
}

// Whether the spliced texts of both show the log worse than either did: an entry twice or out of
// the list's order, or an entry run into another line where both had each on lines of its own (a
// user may have typed next to an entry: that is left as it is).
bool entriesSpoilt(const ConsoleText& merged, const QList<EntryRun>& runs, const ConsoleText& theirs,
                   const ConsoleText& mine) {
    if (!onceInOrder(runs)) return true;
    return !onOwnLines(merged, runs) && onOwnLines(theirs, entryRuns(theirs)) &&
           onOwnLines(mine, entryRuns(mine));
}

// The document with each entry once (its first text), in the list's order and on lines of its own;
// the rest of the document stays, and each entry stands where it first stood unless a later entry
// stands before that.
ConsoleText putEntriesInOrder(const ConsoleText& text, const QList<EntryRun>& runs) {
    QMap<qint64, std::pair<ConsoleText, qsizetype>> entries; // index -> its text, its place in `rest`
    ConsoleText rest;
    qsizetype from = 0;
    for (const EntryRun& run : runs) {
        append(rest, consoletext::slice(text, from, run.start - from));
        if (!entries.contains(run.index))
            entries.insert(run.index,
                           {consoletext::slice(text, run.start, run.end - run.start), rest.text.size()});
        from = run.end;
    }
    append(rest, consoletext::slice(text, from, text.text.size() - from));
    qsizetype bound = rest.text.size();
    for (auto it = entries.end(); it != entries.begin();) {
        --it;
        it->second = std::min(it->second, bound);
        bound = it->second;
    }
    ConsoleText out;
    qsizetype done = 0;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->second > done) {
            endLine(out);
            append(out, consoletext::slice(rest, done, it->second - done));
            done = it->second;
        }
        endLine(out);
        append(out, it->first);
    }
    if (done < rest.text.size()) {
        endLine(out);
        append(out, consoletext::slice(rest, done, rest.text.size() - done));
    }
    return out;
}

// The history grows at its end and loses its oldest entries past its length: what mine entered
// is what follows the longest end of base that mine starts with.
QStringList mergeHistory(const QStringList& base, const QStringList& theirs, const QStringList& mine,
                         qsizetype kept) {
    if (mine == base) return theirs;
    if (theirs == base) return mine;
    qsizetype known = 0;
    for (qsizetype k = std::min(base.size(), mine.size()); k > 0; --k)
        if (std::equal(mine.begin(), mine.begin() + k, base.end() - k)) {
            known = k;
            break;
        }
    const QStringList out = theirs + mine.mid(known);
    return out.mid(std::max<qsizetype>(0, out.size() - kept));
}

// The characters of the block with the id, when they stand together and no other block has it.
std::optional<std::pair<qsizetype, qsizetype>> blockExtent(const ConsoleText& text, qint64 id) {
    qsizetype start = -1, end = -1;
    for (const ConsoleSpan& span : text.spans) {
        if (span.blockUnit != id) continue;
        if (start < 0)
            start = span.start;
        else if (span.start != end)
            return std::nullopt;
        end = span.start + span.length;
    }
    if (start < 0) return std::nullopt;
    return std::pair{start, end};
}

// A change of `base` inside one block, put where that block is in `theirs` when theirs has the
// block as base has it; nothing when it has not (or the change is not inside one block).
std::optional<qsizetype> inSameBlock(const ConsoleText& base, const ConsoleText& theirs, qsizetype at,
                                     qsizetype remove) {
    const auto span = std::find_if(base.spans.begin(), base.spans.end(), [at](const ConsoleSpan& s) {
        return s.blockUnit && s.start <= at && at < s.start + s.length;
    });
    if (span == base.spans.end()) return std::nullopt;
    const auto was = blockExtent(base, *span->blockUnit), is = blockExtent(theirs, *span->blockUnit);
    if (!was || !is || at + remove > was->second || was->second - was->first != is->second - is->first)
        return std::nullopt;
    const qsizetype length = was->second - was->first;
    if (consoletext::slice(base, was->first, length) != consoletext::slice(theirs, is->first, length))
        return std::nullopt;
    return is->first + (at - was->first);
}

template <typename Map, typename Same>
Map mergeMap(const Map& base, const Map& theirs, const Map& mine, Same same) {
    Map out = theirs;
    if (const auto change = diffMap(base, mine, same)) applyMap(out, change->first, change->second);
    return out;
}

} // namespace

// The history keeps only its last entries, so its first ones go as new ones come: dropping a few
// from the front is tried as well.
std::optional<ListEdit> diffList(const QStringList& old, const QStringList& now) {
    auto cost = [](const ListEdit& e) { return e.remove + e.insert.size(); };
    ListEdit best = listEdit(old, now, 0);
    if (cost(best) == 0) return std::nullopt;
    for (qsizetype drop = 1; drop <= std::min<qsizetype>(old.size(), 8) && cost(best) > 1; ++drop)
        if (ListEdit e = listEdit(old, now, drop); cost(e) < cost(best)) best = std::move(e);
    return best;
}

bool applyList(QStringList& list, const ListEdit& e) {
    if (e.drop < 0 || e.drop > list.size()) return false;
    const qsizetype size = list.size() - e.drop;
    if (e.at < 0 || e.at > size || e.remove < 0 || e.remove > size - e.at) return false;
    const qsizetype at = e.drop + e.at;
    list = list.mid(e.drop, e.at) + e.insert + list.mid(at + e.remove);
    return true;
}

bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

QSet<qint64> blockIds(const ConsoleState& state) {
    QSet<qint64> out;
    auto add = [&out](const ConsoleText& text) {
        for (const ConsoleSpan& span : text.spans)
            if (span.blockUnit) out.insert(*span.blockUnit);
    };
    add(state.log);
    for (auto it = state.hiddenFrames.begin(); it != state.hiddenFrames.end(); ++it) {
        out.insert(it.key());
        add(it.value());
    }
    return out;
}

void renumber(ConsoleText& text, const QMap<qint64, qint64>& ids) {
    if (ids.isEmpty()) return;
    for (ConsoleSpan& span : text.spans)
        if (span.blockUnit)
            if (const auto it = ids.constFind(*span.blockUnit); it != ids.constEnd()) span.blockUnit = *it;
}

void renumber(ConsoleState& state, const QMap<qint64, qint64>& ids) {
    if (ids.isEmpty()) return;
    renumber(state.log, ids);
    QMap<qint64, ConsoleText> frames;
    for (auto it = state.hiddenFrames.begin(); it != state.hiddenFrames.end(); ++it) {
        ConsoleText frame = it.value();
        renumber(frame, ids);
        frames.insert(ids.value(it.key(), it.key()), std::move(frame));
    }
    state.hiddenFrames = std::move(frames);
}

QMap<qint64, qint64> savedIds(QMap<qint64, qint64>& chosen, const ConsoleState& base,
                              const ConsoleState& stored, const ConsoleState& mine) {
    const QSet<qint64> known = blockIds(base);
    QSet<qint64> taken = blockIds(stored);
    QMap<qint64, qint64> out;
    // The ids mine already had are saved under the ids chosen for them before.
    for (qint64 id : known) {
        const qint64 saved = chosen.value(id, id);
        taken.insert(saved);
        if (saved != id) out.insert(id, saved);
    }
    QList<qint64> added;
    for (qint64 id : blockIds(mine))
        if (!known.contains(id)) added.append(id);
    std::sort(added.begin(), added.end());
    qint64 next = 0;
    for (qint64 id : taken)
        next = std::max(next, id);
    for (qint64 id : added)
        next = std::max(next, id);
    for (auto it = chosen.begin(); it != chosen.end(); ++it)
        next = std::max({next, it.key(), it.value()});
    for (qint64 id : added) {
        qint64 saved = chosen.value(id, id);
        if (taken.contains(saved)) saved = ++next;
        taken.insert(saved);
        if (saved != id) {
            out.insert(id, saved);
            chosen.insert(id, saved);
        } else {
            chosen.remove(id);
        }
    }
    return out;
}

ConsoleState merge(const ConsoleState& base, const ConsoleState& theirs, const ConsoleState& mine,
                   const std::optional<ConsoleTextEdit>& mineEdit, std::optional<ConsoleTextEdit>& edit,
                   qsizetype historyKept) {
    ConsoleState out;
    out.log = theirs.log;
    edit = mineEdit;
    const EntryMerge entries = mergeEntries(base.commands, theirs.commands, mine.commands);
    if (edit)
        if (const auto their = consoletext::diff(base.log, theirs.log)) {
            // A change inside a block that theirs has as it was goes into that block (block ids
            // are unique), even where theirs changed the stretch around it.
            if (const auto into = inSameBlock(base.log, theirs.log, edit->at, edit->remove)) {
                edit->at = *into;
            } else {
                const auto [at, remove] =
                    rebase(edit->at, edit->remove, {their->at, their->remove, their->insert.text.size()});
                edit->at = at;
                edit->remove = remove;
            }
        }
    // Both sides mark their log entries by their places in their own lists.
    if (edit) moveEntries(edit->insert, entries.mine);
    if (!unmoved(entries.theirs)) {
        ConsoleText moved = theirs.log;
        moveEntries(moved, entries.theirs);
        if (!edit || consoletext::apply(moved, *edit)) edit = consoletext::diff(theirs.log, moved);
    }
    // Where mine went over entries theirs has too (a whole log drawn again), the spliced texts
    // show those entries twice or run one into another line: the log is laid out again.
    if (ConsoleText merged = theirs.log; edit && consoletext::apply(merged, *edit))
        if (const QList<EntryRun> runs = entryRuns(merged); entriesSpoilt(merged, runs, theirs.log, mine.log))
            edit = consoletext::diff(theirs.log, putEntriesInOrder(merged, runs));
    out.vars = mergeMap(base.vars, theirs.vars, mine.vars, sameNumber);
    out.funcs = mergeMap(base.funcs, theirs.funcs, mine.funcs, std::equal_to<QString>());
    out.hiddenFrames =
        mergeMap(base.hiddenFrames, theirs.hiddenFrames, mine.hiddenFrames, std::equal_to<ConsoleText>());
    out.history = mergeHistory(base.history, theirs.history, mine.history, historyKept);
    out.commands = entries.list;
    out.aligns = mergeList(base.aligns, theirs.aligns, mine.aligns);
    out.light = mine.light != base.light ? mine.light : theirs.light;
    return out;
}

} // namespace tovrika::consolestore
