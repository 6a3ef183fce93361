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

// The log's entries merged (mine's change of base put on theirs' as rebase places it), with where
// each entry of base, theirs and mine stands in the result (-1: it is not there), so the
// document's marks and the alignment letters can follow their entries.
struct EntryMerge {
    QStringList list;
    QList<qsizetype> theirs;
    QList<qsizetype> mine;
    QList<qsizetype> base;
    // Where each entry of mine stood in base (-1: mine added it).
    QList<qsizetype> mineInBase;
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
    EntryMerge out{theirs.mid(0, at) + ours.insert + theirs.mid(at + remove), {}, {}, {}, {}};
    for (qsizetype k = 0; k < theirs.size(); ++k)
        out.theirs.append(fromTheirs(k));
    for (qsizetype i = 0; i < mine.size(); ++i) {
        const qsizetype j = i < ours.at ? i : i < ours.at + added ? -1 : i - added + ours.remove;
        out.mine.append(j < 0 ? at + (i - ours.at) : fromBase(j));
        out.mineInBase.append(j);
    }
    for (qsizetype j = 0; j < base.size(); ++j)
        out.base.append(fromBase(j));
    return out;
}

// Each entry's alignment letter goes where its entry goes: theirs' letter, or mine's where mine
// added the entry or gave it another letter than base's (a missing letter reads as left). The list
// ends with the last entry either side has a letter for.
QStringList mergeAligns(const ConsoleState& base, const ConsoleState& theirs, const ConsoleState& mine,
                        const EntryMerge& entries) {
    if (mine.aligns == base.aligns && mine.commands == base.commands) return theirs.aligns;
    if (theirs.aligns == base.aligns && theirs.commands == base.commands) return mine.aligns;
    const QString left = QStringLiteral("l");
    QList<std::optional<QString>> letters(entries.list.size());
    for (qsizetype k = 0; k < theirs.aligns.size() && k < entries.theirs.size(); ++k)
        if (entries.theirs[k] >= 0) letters[entries.theirs[k]] = theirs.aligns[k];
    for (qsizetype i = 0; i < mine.aligns.size() && i < entries.mine.size(); ++i) {
        const qsizetype j = entries.mineInBase[i];
        if (entries.mine[i] >= 0 && (j < 0 || mine.aligns[i] != base.aligns.value(j, left)))
            letters[entries.mine[i]] = mine.aligns[i];
    }
    while (!letters.isEmpty() && !letters.last())
        letters.removeLast();
    QStringList out;
    for (const auto& letter : letters)
        out.append(letter.value_or(left));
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

// What a document shows, piece by piece: each log entry (its mark), each formula block (its
// characters), each with the line feed after it, and each line of the rest. A piece is named by its
// entry's place, its block's id or its line's text, and by how often that name came before, so one
// piece has one name in every copy of the document.
struct Piece {
    QString name;
    qsizetype start = 0;
    qsizetype end = 0;
};

// Without `lines`, the entries and blocks only.
QList<Piece> pieces(const ConsoleText& text, bool lines = true) {
    struct Marked {
        QString name;
        qsizetype start, end;
    };
    QList<Marked> marked;
    for (const ConsoleSpan& span : text.spans) {
        if (!span.logIndex && !span.blockUnit) continue;
        const QString name = span.logIndex ? QStringLiteral("entry %1").arg(*span.logIndex)
                                           : QStringLiteral("block %1").arg(*span.blockUnit);
        if (!marked.isEmpty() && marked.last().name == name && marked.last().end == span.start)
            marked.last().end = span.start + span.length;
        else
            marked.append({name, span.start, span.start + span.length});
    }
    QList<Piece> out;
    QHash<QString, int> seen;
    auto add = [&](const QString& name, qsizetype start, qsizetype end) {
        out.append({name + QStringLiteral(" #") + QString::number(seen[name]++), start, end});
    };
    auto addLines = [&](qsizetype from, qsizetype to) {
        while (lines && from < to) {
            const qsizetype feed = text.text.indexOf(u'\n', from);
            const qsizetype end = feed < 0 || feed >= to ? to : feed + 1;
            add(QStringLiteral("line ") + text.text.mid(from, end - from), from, end);
            from = end;
        }
    };
    qsizetype done = 0;
    for (qsizetype k = 0; k < marked.size(); ++k) {
        Marked& m = marked[k];
        const bool nextStartsThere = k + 1 < marked.size() && marked[k + 1].start == m.end;
        if (!nextStartsThere && m.end < text.text.size() && text.text[m.end] == u'\n') ++m.end;
        addLines(done, m.start);
        add(m.name, m.start, m.end);
        done = m.end;
    }
    addLines(done, text.text.size());
    return out;
}

// The document both sides' pieces make, when both changed one stretch of base: theirs' pieces in
// their order, each of mine's that theirs has not right before the next one theirs has (at the end
// when none follows). A piece one side removed goes unless the other changed it (its text or its
// look; an output drawn again is no change); a piece both show is shown once, as mine shows it
// when mine changed it. The three documents mark their entries by their places in the merged list.
ConsoleText piecesOfBoth(const ConsoleText& base, const ConsoleText& theirs, const ConsoleText& mine) {
    const QList<Piece> B = pieces(base), T = pieces(theirs);
    QList<Piece> M = pieces(mine);
    QHash<QString, qsizetype> inBase, inTheirs, inMine;
    for (qsizetype k = 0; k < B.size(); ++k)
        inBase.insert(B[k].name, k);
    // A line both sides added (each cleared the context, say) is two lines; an entry or a block
    // has one name in the folder, so both show the same one.
    for (Piece& p : M)
        if (p.name.startsWith(QLatin1String("line ")) && !inBase.contains(p.name))
            p.name += QStringLiteral(" mine");
    for (qsizetype k = 0; k < T.size(); ++k)
        inTheirs.insert(T[k].name, k);
    for (qsizetype k = 0; k < M.size(); ++k)
        inMine.insert(M[k].name, k);
    auto slice = [](const ConsoleText& text, const Piece& p) {
        return consoletext::slice(text, p.start, p.end - p.start);
    };
    // 0: as base has it; 1: only drawn again; 2: changed (or new).
    auto change = [&](const ConsoleText& side, const Piece& p) {
        const auto was = inBase.constFind(p.name);
        if (was == inBase.constEnd()) return 2;
        const ConsoleText a = slice(base, B[*was]), b = slice(side, p);
        if (a == b) return 0;
        return a.text == b.text && a.spans == b.spans ? 1 : 2;
    };
    QHash<QString, QList<qsizetype>> before; // a piece of theirs -> mine's to put before it
    QList<qsizetype> waiting;
    for (qsizetype k = 0; k < M.size(); ++k) {
        if (inTheirs.contains(M[k].name))
            before.insert(M[k].name, std::exchange(waiting, {}));
        else if (change(mine, M[k]) == 2)
            waiting.append(k);
    }
    ConsoleText out;
    auto put = [&out](const ConsoleText& piece) {
        endLine(out);
        append(out, piece);
    };
    for (const Piece& t : T) {
        for (qsizetype k : before.value(t.name))
            put(slice(mine, M[k]));
        const auto m = inMine.constFind(t.name);
        if (m != inMine.constEnd()) {
            const int ours = change(mine, M[*m]), their = change(theirs, t);
            put(ours == 2 || (ours == 1 && their < 2) ? slice(mine, M[*m]) : slice(theirs, t));
        } else if (!inBase.contains(t.name) || change(theirs, t) == 2)
            put(slice(theirs, t));
    }
    for (qsizetype k : waiting)
        put(slice(mine, M[k]));
    return out;
}

// Whether a formula block is shown in two places.
bool blockTwice(const ConsoleText& text) {
    QSet<qint64> shown;
    std::optional<qint64> last;
    qsizetype lastEnd = -1;
    for (const ConsoleSpan& span : text.spans) {
        if (span.blockUnit && !(span.blockUnit == last && span.start == lastEnd)) {
            if (shown.contains(*span.blockUnit)) return true;
            shown.insert(*span.blockUnit);
        }
        last = span.blockUnit;
        lastEnd = span.start + span.length;
    }
    return false;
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

// The text each entry and block of the document shows, by its piece's name, without its line feed.
QHash<QString, QString> shownTexts(const ConsoleText& text) {
    QHash<QString, QString> out;
    for (const Piece& p : pieces(text, false))
        out.insert(p.name, text.text.mid(p.start, p.end - p.start)
                               .chopped(p.end > p.start && text.text[p.end - 1] == u'\n' ? 1 : 0));
    return out;
}

// Whether the spliced texts of both show the log worse than either did: an entry twice or out of
// the list's order, a block twice, an entry or block with a text neither side shows (parts of both
// sides' copies run together), or an entry run into another line where both had each on lines of
// its own (a user may have typed next to an entry: that is left as it is). All three documents
// mark their entries by their places in the merged list.
bool spoilt(const ConsoleText& merged, const ConsoleText& theirs, const ConsoleText& mine) {
    const QList<EntryRun> runs = entryRuns(merged);
    if (!onceInOrder(runs)) return true;
    if (blockTwice(merged) && !blockTwice(theirs) && !blockTwice(mine)) return true;
    const QHash<QString, QString> their = shownTexts(theirs), ours = shownTexts(mine);
    const QHash<QString, QString> shown = shownTexts(merged);
    for (auto it = shown.begin(); it != shown.end(); ++it)
        if (their.value(it.key()) != *it && ours.value(it.key()) != *it) return true;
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

// A stretch of blocks entered at the end of the document, piece by piece, each with the time its
// line was entered; lines of text between blocks go with the block before them.
struct TimedPiece {
    ConsoleText text;
    qint64 time = 0;
};

std::optional<QList<TimedPiece>> timedPieces(const ConsoleText& text, const QMap<qint64, qint64>& entered) {
    QList<TimedPiece> out;
    QList<qsizetype> untimed; // text before the first block
    for (const Piece& p : pieces(text)) {
        const ConsoleText piece = consoletext::slice(text, p.start, p.end - p.start);
        std::optional<qint64> id;
        for (const ConsoleSpan& span : piece.spans) {
            if (span.logIndex) return std::nullopt; // log entries keep the list's order
            if (span.blockUnit) id = span.blockUnit;
        }
        if (id) {
            const auto time = entered.constFind(*id);
            if (time == entered.constEnd()) return std::nullopt;
            for (qsizetype k : untimed)
                out[k].time = *time;
            untimed.clear();
            out.append({piece, *time});
        } else {
            if (out.isEmpty() || !untimed.isEmpty()) untimed.append(out.size());
            out.append({piece, out.isEmpty() ? 0 : out.last().time});
        }
    }
    if (!untimed.isEmpty()) return std::nullopt;
    return out;
}

// The two sides' stretches in the order their lines were entered; each side keeps its own order,
// and of two lines entered at one moment theirs (saved first) goes first.
ConsoleText byTime(const QList<TimedPiece>& theirs, const QList<TimedPiece>& mine) {
    ConsoleText out;
    qsizetype t = 0, m = 0;
    while (t < theirs.size() || m < mine.size()) {
        const bool takeTheirs = m >= mine.size() || (t < theirs.size() && theirs[t].time <= mine[m].time);
        const ConsoleText& piece = takeTheirs ? theirs[t++].text : mine[m++].text;
        endLine(out);
        append(out, piece);
    }
    return out;
}

// The times of the history entries a side added, from the blocks it added with the same lines, in
// order; nothing when an entry has no such block.
std::optional<QList<qint64>> historyTimes(const QStringList& added, const QList<TimedPiece>& blocks) {
    QList<qint64> out;
    qsizetype next = 0;
    for (const QString& entry : added) {
        while (next < blocks.size() &&
               !std::any_of(blocks[next].text.spans.begin(), blocks[next].text.spans.end(),
                            [&entry](const ConsoleSpan& s) { return s.blockSource == entry; }))
            ++next;
        if (next >= blocks.size()) return std::nullopt;
        out.append(blocks[next++].time);
    }
    return out;
}

// The history grows at its end and loses its oldest entries past its length: what mine entered
// is what follows the longest end of base that mine starts with.
// With the blocks both sides entered at the end, each with its time, the entries both added go in
// the order they were entered.
struct EnteredBlocks {
    QList<TimedPiece> theirs;
    QList<TimedPiece> mine;
};

QStringList mergeHistory(const QStringList& base, const QStringList& theirs, const QStringList& mine,
                         qsizetype kept, const std::optional<EnteredBlocks>& entered) {
    if (mine == base) return theirs;
    if (theirs == base) return mine;
    const QStringList added = mine.mid(knownEntries(base, mine));
    QStringList out = theirs + added;
    if (entered) {
        // Theirs' own entries follow the end of base it found, as mine's do.
        const qsizetype theirsKnown = knownEntries(base, theirs);
        const QStringList theirsAdded = theirs.mid(theirsKnown);
        const auto theirTimes = historyTimes(theirsAdded, entered->theirs);
        const auto myTimes = historyTimes(added, entered->mine);
        if (theirTimes && myTimes) {
            out = theirs.mid(0, theirsKnown);
            qsizetype t = 0, m = 0;
            while (t < theirsAdded.size() || m < added.size()) {
                const bool takeTheirs =
                    m >= added.size() || (t < theirsAdded.size() && (*theirTimes)[t] <= (*myTimes)[m]);
                out.append(takeTheirs ? theirsAdded[t++] : added[m++]);
            }
        }
    }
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

qsizetype knownEntries(const QStringList& base, const QStringList& side) {
    for (qsizetype k = std::min(base.size(), side.size()); k > 0; --k)
        if (std::equal(side.begin(), side.begin() + k, base.end() - k)) return k;
    return 0;
}

void appendText(ConsoleText& to, const ConsoleText& piece) {
    append(to, piece);
}

std::optional<QList<std::pair<qint64, ConsoleText>>> wholeBlocks(const ConsoleText& text) {
    QList<std::pair<qint64, ConsoleText>> out;
    QSet<qint64> seen;
    for (const Piece& p : pieces(text)) {
        if (!p.name.startsWith(QLatin1String("block "))) return std::nullopt;
        ConsoleText piece = consoletext::slice(text, p.start, p.end - p.start);
        std::optional<qint64> id;
        for (const ConsoleSpan& span : piece.spans) {
            if (span.logIndex) return std::nullopt;
            if (span.blockUnit) id = span.blockUnit;
        }
        if (!id || seen.contains(*id)) return std::nullopt;
        seen.insert(*id);
        out.append({*id, std::move(piece)});
    }
    return out;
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
    QMap<qint64, qint64> entered;
    for (auto it = state.entered.begin(); it != state.entered.end(); ++it)
        entered.insert(ids.value(it.key(), it.key()), it.value());
    state.entered = std::move(entered);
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
    const std::optional<ConsoleTextEdit> their = consoletext::diff(base.log, theirs.log);
    // Both sides entered lines at the end of base: they go in the order they were entered.
    std::optional<EnteredBlocks> entered;
    const qsizetype baseEnd = base.log.text.size();
    if (edit && their && edit->remove == 0 && edit->at == baseEnd && their->remove == 0 &&
        their->at == baseEnd) {
        auto theirPieces = timedPieces(their->insert, theirs.entered);
        auto myPieces = timedPieces(edit->insert, mine.entered);
        if (theirPieces && myPieces) {
            entered = EnteredBlocks{std::move(*theirPieces), std::move(*myPieces)};
            edit =
                ConsoleTextEdit{baseEnd, their->insert.text.size(), byTime(entered->theirs, entered->mine)};
        }
    }
    if (edit && !entered)
        if (their) {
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
    // Where mine went over pieces theirs changed too (a whole log drawn again, blocks evaluated
    // again), the spliced texts show them twice or run them together: the document is made again
    // from both sides' pieces, and the entries put in the list's order.
    if (ConsoleText merged = theirs.log; edit && consoletext::apply(merged, *edit)) {
        ConsoleText was = base.log, their = theirs.log, ours = mine.log;
        moveEntries(was, entries.base);
        moveEntries(their, entries.theirs);
        moveEntries(ours, entries.mine);
        if (spoilt(merged, their, ours)) {
            ConsoleText both = piecesOfBoth(was, their, ours);
            if (const QList<EntryRun> runs = entryRuns(both); !onceInOrder(runs))
                both = putEntriesInOrder(both, runs);
            edit = consoletext::diff(theirs.log, both);
        }
    }
    out.vars = mergeMap(base.vars, theirs.vars, mine.vars, sameNumber);
    out.funcs = mergeMap(base.funcs, theirs.funcs, mine.funcs, std::equal_to<QString>());
    out.hiddenFrames =
        mergeMap(base.hiddenFrames, theirs.hiddenFrames, mine.hiddenFrames, std::equal_to<ConsoleText>());
    out.history = mergeHistory(base.history, theirs.history, mine.history, historyKept, entered);
    out.entered = mergeMap(base.entered, theirs.entered, mine.entered, std::equal_to<qint64>());
    out.commands = entries.list;
    out.aligns = mergeAligns(base, theirs, mine, entries);
    out.light = mine.light != base.light ? mine.light : theirs.light;
    return out;
}

} // namespace tovrika::consolestore
