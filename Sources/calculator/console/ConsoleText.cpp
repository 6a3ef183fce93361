#include "calculator/console/ConsoleText.h"

#include <algorithm>
#include <limits>

namespace tovrika::consoletext {
namespace {

constexpr qsizetype kNowhere = std::numeric_limits<qsizetype>::max();

qsizetype endOf(const ConsoleSpan& s) {
    return s.start + s.length;
}

// Whether two runs carry the same attributes, wherever they stand.
bool sameAttributes(const ConsoleSpan& a, const ConsoleSpan& b) {
    return a.blockUnit == b.blockUnit && a.logIndex == b.logIndex && a.blockSource == b.blockSource &&
           a.blockPlot == b.blockPlot && a.blockFrame == b.blockFrame && a.link == b.link &&
           a.fontFamily == b.fontFamily && a.fontSize == b.fontSize && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline && a.strikethrough == b.strikethrough &&
           a.baselineOffset == b.baselineOffset && a.color == b.color && a.align == b.align;
}

bool sameAttributes(const ConsoleSpan* a, const ConsoleSpan* b) {
    if (!a || !b) return a == b;
    return sameAttributes(*a, *b);
}

bool samePng(const QByteArray& a, const QByteArray& b) {
    // The same image is usually the same shared bytes: no need to compare them.
    return a.constData() == b.constData() ? a.size() == b.size() : a == b;
}

// The first span that ends after the position.
qsizetype firstEndingAfter(const QList<ConsoleSpan>& spans, qsizetype position) {
    return std::partition_point(spans.begin(), spans.end(),
                                [&](const ConsoleSpan& s) { return endOf(s) <= position; }) -
           spans.begin();
}

qsizetype firstImageAtOrAfter(const QList<ConsoleImage>& images, qsizetype position) {
    return std::partition_point(images.begin(), images.end(),
                                [&](const ConsoleImage& i) { return i.position < position; }) -
           images.begin();
}

// Walks a text's runs from one end: the run at a distance from that end (or none) and the
// distance where that answer next changes.
class RunWalker {
public:
    RunWalker(const ConsoleText& t, bool fromEnd)
        : spans_(t.spans), size_(t.text.size()), fromEnd_(fromEnd), index_(fromEnd ? t.spans.size() - 1 : 0) {
    }

    // Only ever asked for growing distances.
    const ConsoleSpan* at(qsizetype distance, qsizetype& nextChange) {
        if (!fromEnd_) {
            while (index_ < spans_.size() && endOf(spans_[index_]) <= distance)
                ++index_;
            if (index_ >= spans_.size()) {
                nextChange = kNowhere;
                return nullptr;
            }
            const ConsoleSpan& s = spans_[index_];
            if (s.start <= distance) {
                nextChange = endOf(s);
                return &s;
            }
            nextChange = s.start;
            return nullptr;
        }
        const qsizetype position = size_ - 1 - distance;
        while (index_ >= 0 && spans_[index_].start > position)
            --index_;
        if (index_ < 0) {
            nextChange = kNowhere;
            return nullptr;
        }
        const ConsoleSpan& s = spans_[index_];
        if (endOf(s) > position) {
            nextChange = size_ - s.start;
            return &s;
        }
        nextChange = size_ - endOf(s);
        return nullptr;
    }

private:
    const QList<ConsoleSpan>& spans_;
    qsizetype size_;
    bool fromEnd_;
    qsizetype index_;
};

// How many characters from one end of both texts have the same runs (at most `limit`).
qsizetype commonRuns(const ConsoleText& a, const ConsoleText& b, qsizetype limit, bool fromEnd) {
    RunWalker wa(a, fromEnd), wb(b, fromEnd);
    qsizetype distance = 0;
    while (distance < limit) {
        qsizetype nextA = 0, nextB = 0;
        const ConsoleSpan* sa = wa.at(distance, nextA);
        const ConsoleSpan* sb = wb.at(distance, nextB);
        if (!sameAttributes(sa, sb)) return distance;
        distance = std::min({nextA, nextB, limit});
    }
    return limit;
}

// How many characters from one end of both texts have the same images (at most `limit`).
qsizetype commonImages(const ConsoleText& a, const ConsoleText& b, qsizetype limit, bool fromEnd) {
    const qsizetype na = a.images.size(), nb = b.images.size();
    for (qsizetype k = 0;; ++k) {
        const ConsoleImage* ia = k < na ? &a.images[fromEnd ? na - 1 - k : k] : nullptr;
        const ConsoleImage* ib = k < nb ? &b.images[fromEnd ? nb - 1 - k : k] : nullptr;
        auto distance = [&](const ConsoleImage* i, const ConsoleText& t) {
            return !i ? kNowhere : fromEnd ? t.text.size() - 1 - i->position : i->position;
        };
        const qsizetype da = distance(ia, a), db = distance(ib, b);
        if (da != db) return std::min({da, db, limit});
        if (da >= limit) return limit;
        if (!samePng(ia->png, ib->png)) return da;
    }
}

// Joins the runs around index i and i + 1 when they meet with the same attributes.
void mergeAt(QList<ConsoleSpan>& spans, qsizetype i) {
    if (i < 0 || i + 1 >= spans.size()) return;
    ConsoleSpan& left = spans[i];
    const ConsoleSpan& right = spans[i + 1];
    if (endOf(left) != right.start || !sameAttributes(left, right)) return;
    left.length += right.length;
    spans.removeAt(i + 1);
}

} // namespace

ConsoleText slice(const ConsoleText& text, qsizetype start, qsizetype length) {
    start = std::clamp<qsizetype>(start, 0, text.text.size());
    length = std::clamp<qsizetype>(length, 0, text.text.size() - start);
    const qsizetype end = start + length;
    ConsoleText out;
    out.text = text.text.mid(start, length);
    for (qsizetype i = firstEndingAfter(text.spans, start); i < text.spans.size(); ++i) {
        const ConsoleSpan& s = text.spans[i];
        if (s.start >= end) break;
        ConsoleSpan piece = s;
        piece.start = std::max(s.start, start) - start;
        piece.length = std::min(endOf(s), end) - start - piece.start;
        out.spans.append(std::move(piece));
    }
    for (qsizetype i = firstImageAtOrAfter(text.images, start); i < text.images.size(); ++i) {
        const ConsoleImage& image = text.images[i];
        if (image.position >= end) break;
        out.images.append({image.position - start, image.png});
    }
    return out;
}

bool apply(ConsoleText& text, const ConsoleTextEdit& edit) {
    const qsizetype at = edit.at, remove = edit.remove;
    if (at < 0 || remove < 0 || at > text.text.size() || remove > text.text.size() - at) return false;
    const qsizetype end = at + remove;
    const qsizetype delta = edit.insert.text.size() - remove;
    text.text.replace(at, remove, edit.insert.text);

    // Runs: what lies before the edit stays, what lies after it moves by delta, what it covers goes,
    // and a run across an edge keeps its part outside.
    QList<ConsoleSpan>& spans = text.spans;
    const qsizetype first = firstEndingAfter(spans, at);
    qsizetype last = first; // one past the runs the edit covers or cuts
    while (last < spans.size() && spans[last].start < end)
        ++last;
    QList<ConsoleSpan> joined;
    joined.reserve(spans.size() + edit.insert.spans.size() + 2);
    for (qsizetype i = 0; i < first; ++i)
        joined.append(std::move(spans[i]));
    if (first < last && spans[first].start < at) {
        ConsoleSpan left = spans[first];
        left.length = at - left.start;
        joined.append(std::move(left));
    }
    for (const ConsoleSpan& s : edit.insert.spans) {
        joined.append(s);
        joined.last().start += at;
    }
    if (first < last && endOf(spans[last - 1]) > end) {
        ConsoleSpan right = std::move(spans[last - 1]);
        right.length = endOf(right) - end;
        right.start = end + delta;
        joined.append(std::move(right));
    }
    const qsizetype afterEdit = joined.size();
    for (qsizetype i = last; i < spans.size(); ++i) {
        joined.append(std::move(spans[i]));
        joined.last().start += delta;
    }
    spans = std::move(joined);
    // From the back, so the indexes before stay valid.
    for (qsizetype i = afterEdit - 1; i >= first - 1; --i)
        mergeAt(spans, i);

    QList<ConsoleImage>& images = text.images;
    const qsizetype from = firstImageAtOrAfter(images, at);
    const qsizetype to = firstImageAtOrAfter(images, end);
    QList<ConsoleImage> placed;
    placed.reserve(images.size() - (to - from) + edit.insert.images.size());
    for (qsizetype i = 0; i < from; ++i)
        placed.append(std::move(images[i]));
    for (const ConsoleImage& image : edit.insert.images)
        placed.append({image.position + at, image.png});
    for (qsizetype i = to; i < images.size(); ++i)
        placed.append({images[i].position + delta, std::move(images[i].png)});
    images = std::move(placed);
    return true;
}

std::optional<ConsoleTextEdit> diff(const ConsoleText& old, const ConsoleText& now) {
    const qsizetype oldSize = old.text.size(), nowSize = now.text.size();
    qsizetype shorter = std::min(oldSize, nowSize);
    qsizetype head = 0;
    while (head < shorter && old.text[head] == now.text[head])
        ++head;
    head = commonRuns(old, now, head, false);
    head = commonImages(old, now, head, false);
    shorter -= head;
    qsizetype tail = 0;
    while (tail < shorter && old.text[oldSize - 1 - tail] == now.text[nowSize - 1 - tail])
        ++tail;
    tail = commonRuns(old, now, tail, true);
    tail = commonImages(old, now, tail, true);
    if (head == oldSize && head == nowSize) return std::nullopt;
    return ConsoleTextEdit{head, oldSize - head - tail, slice(now, head, nowSize - head - tail)};
}

} // namespace tovrika::consoletext
