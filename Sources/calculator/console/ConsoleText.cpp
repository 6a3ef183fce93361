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

// A part of a text: its characters [begin, end).
struct Window {
    const ConsoleText& t;
    qsizetype begin;
    qsizetype end;
};

// Walks a window's runs from one of its ends: the run at a distance from that end (or none) and
// the distance where that answer next changes.
class RunWalker {
public:
    RunWalker(const Window& w, bool fromEnd) : w_(w), fromEnd_(fromEnd) {
        index_ = fromEnd ? std::partition_point(w.t.spans.begin(), w.t.spans.end(),
                                                [&](const ConsoleSpan& s) { return s.start < w.end; }) -
                               w.t.spans.begin() - 1
                         : firstEndingAfter(w.t.spans, w.begin);
    }

    // Only ever asked for growing distances within the window.
    const ConsoleSpan* at(qsizetype distance, qsizetype& nextChange) {
        const QList<ConsoleSpan>& spans = w_.t.spans;
        if (!fromEnd_) {
            const qsizetype position = w_.begin + distance;
            while (index_ < spans.size() && endOf(spans[index_]) <= position)
                ++index_;
            if (index_ >= spans.size()) {
                nextChange = kNowhere;
                return nullptr;
            }
            const ConsoleSpan& s = spans[index_];
            if (s.start <= position) {
                nextChange = endOf(s) - w_.begin;
                return &s;
            }
            nextChange = s.start - w_.begin;
            return nullptr;
        }
        const qsizetype position = w_.end - 1 - distance;
        while (index_ >= 0 && spans[index_].start > position)
            --index_;
        if (index_ < 0) {
            nextChange = kNowhere;
            return nullptr;
        }
        const ConsoleSpan& s = spans[index_];
        if (endOf(s) > position) {
            nextChange = w_.end - s.start;
            return &s;
        }
        nextChange = w_.end - endOf(s);
        return nullptr;
    }

private:
    const Window& w_;
    bool fromEnd_;
    qsizetype index_ = 0;
};

// How many characters from one end of both windows have the same runs (at most `limit`).
qsizetype commonRuns(const Window& a, const Window& b, qsizetype limit, bool fromEnd) {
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

// Walks a window's images from one of its ends.
class ImageWalker {
public:
    ImageWalker(const Window& w, bool fromEnd) : w_(w), fromEnd_(fromEnd) {
        index_ =
            fromEnd ? firstImageAtOrAfter(w.t.images, w.end) - 1 : firstImageAtOrAfter(w.t.images, w.begin);
    }
    // The next image and its distance from the end walked from; none past the window.
    const ConsoleImage* next(qsizetype& distance) {
        const QList<ConsoleImage>& images = w_.t.images;
        if (index_ < 0 || index_ >= images.size()) return nullptr;
        const ConsoleImage& image = images[index_];
        if (image.position < w_.begin || image.position >= w_.end) return nullptr;
        index_ += fromEnd_ ? -1 : 1;
        distance = fromEnd_ ? w_.end - 1 - image.position : image.position - w_.begin;
        return &image;
    }

private:
    const Window& w_;
    bool fromEnd_;
    qsizetype index_ = 0;
};

// How many characters from one end of both windows have the same images (at most `limit`).
qsizetype commonImages(const Window& a, const Window& b, qsizetype limit, bool fromEnd) {
    ImageWalker wa(a, fromEnd), wb(b, fromEnd);
    for (;;) {
        qsizetype da = kNowhere, db = kNowhere;
        const ConsoleImage* ia = wa.next(da);
        const ConsoleImage* ib = wb.next(db);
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
        // A run of no characters carries nothing, and no reader takes one.
        if (piece.length > 0) out.spans.append(std::move(piece));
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
    return diff(old, 0, old.text.size(), now);
}

std::optional<ConsoleTextEdit> diff(const ConsoleText& old, qsizetype oldBegin, qsizetype oldEnd,
                                    const ConsoleText& now) {
    oldBegin = std::clamp<qsizetype>(oldBegin, 0, old.text.size());
    oldEnd = std::clamp<qsizetype>(oldEnd, oldBegin, old.text.size());
    const Window a{old, oldBegin, oldEnd}, b{now, 0, now.text.size()};
    const qsizetype oldSize = oldEnd - oldBegin, nowSize = now.text.size();
    qsizetype shorter = std::min(oldSize, nowSize);
    qsizetype head = 0;
    while (head < shorter && old.text[oldBegin + head] == now.text[head])
        ++head;
    head = commonRuns(a, b, head, false);
    head = commonImages(a, b, head, false);
    shorter -= head;
    qsizetype tail = 0;
    while (tail < shorter && old.text[oldEnd - 1 - tail] == now.text[nowSize - 1 - tail])
        ++tail;
    tail = commonRuns(a, b, tail, true);
    tail = commonImages(a, b, tail, true);
    if (head == oldSize && head == nowSize) return std::nullopt;
    return ConsoleTextEdit{oldBegin + head, oldSize - head - tail, slice(now, head, nowSize - head - tail)};
}

} // namespace tovrika::consoletext
