#include "calculator/console/ConsoleStoreChanges.h"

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

ConsoleState merge(const ConsoleState& base, const ConsoleState& theirs, const ConsoleState& mine,
                   const std::optional<ConsoleTextEdit>& mineEdit, std::optional<ConsoleTextEdit>& edit,
                   qsizetype historyKept) {
    ConsoleState out;
    out.log = theirs.log;
    edit = mineEdit;
    if (edit)
        if (const auto their = consoletext::diff(base.log, theirs.log)) {
            const auto [at, remove] =
                rebase(edit->at, edit->remove, {their->at, their->remove, their->insert.text.size()});
            edit->at = at;
            edit->remove = remove;
        }
    out.vars = mergeMap(base.vars, theirs.vars, mine.vars, sameNumber);
    out.funcs = mergeMap(base.funcs, theirs.funcs, mine.funcs, std::equal_to<QString>());
    out.hiddenFrames =
        mergeMap(base.hiddenFrames, theirs.hiddenFrames, mine.hiddenFrames, std::equal_to<ConsoleText>());
    out.history = mergeHistory(base.history, theirs.history, mine.history, historyKept);
    out.commands = mergeList(base.commands, theirs.commands, mine.commands);
    out.aligns = mergeList(base.aligns, theirs.aligns, mine.aligns);
    out.light = mine.light != base.light ? mine.light : theirs.light;
    return out;
}

} // namespace tovrika::consolestore
