#include "calculator/console/ConsoleRichText.h"
#include "calculator/console/ConsoleDocument.h"
#include "calculator/console/ConsoleFormatting.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <functional>

namespace tovrika::consolerich {
namespace {

constexpr qsizetype kMaxCachedPngBytes = 64 * 1024 * 1024;
constexpr qsizetype kMaxCachedImages = 20000;

// One piece of the document with one format: a text fragment or a paragraph separator.
struct Segment {
    int start = 0;
    QString text; // "\n" for a separator
    QTextCharFormat format;
    Qt::Alignment align;
    bool hasAlign = false;
};

// Walks the document's fragments and separators in order; stops when fn answers false.
void forEachSegment(const QTextDocument& doc, const std::function<bool(const Segment&)>& fn) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        const bool hasAlign = bf.hasProperty(QTextFormat::BlockAlignment);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid()) continue;
            if (!fn(Segment{f.position(), f.text(), f.charFormat(), bf.alignment(), hasAlign})) return;
        }
        const QTextBlock next = block.next();
        if (!next.isValid()) break;
        if (!fn(Segment{next.position() - 1, QStringLiteral("\n"), next.charFormat(), bf.alignment(),
                        hasAlign}))
            return;
    }
}

std::optional<qint64> intProperty(const QTextCharFormat& f, int property) {
    if (!f.hasProperty(property)) return std::nullopt;
    return f.property(property).toLongLong();
}

ConsoleAlign alignOf(Qt::Alignment a, bool has) {
    if (!has) return ConsoleAlign::None;
    if (a & Qt::AlignHCenter) return ConsoleAlign::Center;
    if (a & Qt::AlignRight) return ConsoleAlign::Right;
    if (a & Qt::AlignJustify) return ConsoleAlign::Justified;
    return ConsoleAlign::Left;
}

std::optional<Qt::Alignment> qtAlign(ConsoleAlign a) {
    switch (a) {
    case ConsoleAlign::None:
        return std::nullopt;
    case ConsoleAlign::Left:
        return Qt::AlignLeft;
    case ConsoleAlign::Center:
        return Qt::AlignHCenter;
    case ConsoleAlign::Right:
        return Qt::AlignRight;
    case ConsoleAlign::Justified:
        return Qt::AlignJustify;
    }
    return std::nullopt;
}

ConsoleSpan spanOf(const QTextCharFormat& f, ConsoleAlign align) {
    ConsoleSpan s;
    s.blockUnit = intProperty(f, BlockUnit);
    s.logIndex = intProperty(f, LogIndex);
    if (f.hasProperty(BlockSource)) s.blockSource = f.stringProperty(BlockSource);
    if (f.hasProperty(BlockPlot)) s.blockPlot = f.stringProperty(BlockPlot);
    s.blockFrame = f.boolProperty(BlockFrame);
    if (f.isAnchor()) s.link = f.anchorHref();
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) s.fontFamily = families.first();
    if (f.hasProperty(QTextFormat::FontPointSize)) s.fontSize = f.fontPointSize();
    s.bold = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::Bold;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    s.strikethrough = f.fontStrikeOut();
    s.baselineOffset = consoleformat::baselineOffsetPoints(f);
    if (f.hasProperty(QTextFormat::ForegroundBrush)) s.color = f.foreground().color().name();
    s.align = align;
    return s;
}

bool spanHasContent(const ConsoleSpan& s) {
    ConsoleSpan plain;
    plain.start = s.start;
    plain.length = s.length;
    return !(s == plain);
}

QTextCharFormat formatOf(const ConsoleSpan& s) {
    QTextCharFormat f;
    if (s.blockUnit) f.setProperty(BlockUnit, *s.blockUnit);
    if (s.logIndex) f.setProperty(LogIndex, *s.logIndex);
    if (s.blockSource) f.setProperty(BlockSource, *s.blockSource);
    if (s.blockPlot) f.setProperty(BlockPlot, *s.blockPlot);
    if (s.blockFrame) f.setProperty(BlockFrame, true);
    if (!s.link.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(s.link);
    }
    if (!s.fontFamily.isEmpty()) f.setFontFamilies(QStringList{s.fontFamily});
    if (s.fontSize > 0) f.setFontPointSize(s.fontSize);
    if (s.bold) f.setFontWeight(QFont::Bold);
    if (s.italic) f.setFontItalic(true);
    if (s.underline) f.setFontUnderline(true);
    if (s.strikethrough) f.setFontStrikeOut(true);
    if (s.baselineOffset != 0) {
        // Qt draws the shift in percent of the font's size.
        const double size = s.fontSize > 0 ? s.fontSize : consoleformat::consoleBaseFont().pointSizeF();
        f.setProperty(consoleformat::kBaselineOffsetPoints, s.baselineOffset);
        f.setBaselineOffset(s.baselineOffset / size * 100);
    }
    if (!s.color.isEmpty()) f.setForeground(QColor(s.color));
    return f;
}

} // namespace

QList<Run> runs(const QTextDocument& doc, Property property);

double imageScale() {
    return std::clamp(qGuiApp ? qGuiApp->devicePixelRatio() : 1.0, 1.0, 4.0);
}

int textLength(const QTextDocument& doc) {
    return std::max(0, doc.characterCount() - 1);
}

QChar characterAt(const QTextDocument& doc, int position) {
    const QChar c = doc.characterAt(position);
    return c == QChar::ParagraphSeparator ? QChar(u'\n') : c;
}

QTextCharFormat formatAt(const QTextDocument& doc, int position) {
    const QTextBlock block = doc.findBlock(position);
    if (!block.isValid()) return {};
    if (position == block.position() + block.length() - 1) {
        const QTextBlock next = block.next();
        return next.isValid() ? next.charFormat() : QTextCharFormat();
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (position >= f.position() && position < f.position() + f.length()) return f.charFormat();
    }
    return {};
}

std::optional<qint64> blockUnitAt(const QTextDocument& doc, int position) {
    if (position < 0 || position >= textLength(doc)) return std::nullopt;
    return intProperty(formatAt(doc, position), BlockUnit);
}

std::optional<qint64> logIndexAt(const QTextDocument& doc, int position) {
    if (position < 0 || position >= textLength(doc)) return std::nullopt;
    return intProperty(formatAt(doc, position), LogIndex);
}

std::optional<Range> runAt(const QTextDocument& doc, int position, Property property) {
    if (position < 0 || position >= textLength(doc)) return std::nullopt;
    for (const Run& r : runs(doc, property)) {
        if (r.range.start > position) break;
        if (position < r.range.end()) return r.range;
    }
    return std::nullopt;
}

std::optional<Range> firstRun(const QTextDocument& doc, Property property, qint64 value) {
    std::optional<Range> run;
    forEachSegment(doc, [&](const Segment& s) {
        if (intProperty(s.format, property) == value) {
            if (!run)
                run = Range{s.start, int(s.text.size())};
            else
                run->length += int(s.text.size());
            return true;
        }
        return !run;
    });
    return run;
}

QList<Run> runs(const QTextDocument& doc, Property property) {
    QList<Run> out;
    forEachSegment(doc, [&](const Segment& s) {
        const auto value = intProperty(s.format, property);
        if (!value) return true;
        if (!out.isEmpty() && out.last().value == *value && out.last().range.end() == s.start)
            out.last().range.length += int(s.text.size());
        else
            out.append(Run{Range{s.start, int(s.text.size())}, *value});
        return true;
    });
    return out;
}

bool touchesProtected(const QTextDocument& doc, int start, int length) {
    bool found = false;
    const int end = start + length;
    forEachSegment(doc, [&](const Segment& s) {
        if (s.start >= end) return false;
        if (s.start + s.text.size() > start &&
            (s.format.hasProperty(BlockUnit) || s.format.hasProperty(LogIndex))) {
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

Range withFinalLineFeed(const QTextDocument& doc, Range run) {
    if (run.end() < textLength(doc) && characterAt(doc, run.end()) == u'\n') ++run.length;
    return run;
}

QImage imageFromPng(const QByteArray& png) {
    QImage image = QImage::fromData(png, "PNG");
    if (image.isNull()) return image;
    // The pixels per point are kept as the image's resolution (72 dpi is one pixel per point).
    const double perPoint = image.dotsPerMeterX() / (72.0 / 0.0254);
    image.setDevicePixelRatio(std::clamp(std::round(perPoint), 1.0, 4.0));
    return image;
}

namespace {

QByteArray stampedPng(const QImage& image, double pixelsPerPoint) {
    QImage stamped = image;
    const int dpm = int(std::lround(pixelsPerPoint * 72.0 / 0.0254));
    stamped.setDotsPerMeterX(dpm);
    stamped.setDotsPerMeterY(dpm);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: the images are small and drawn again at every recompute.
    stamped.save(&buffer, "PNG", 80);
    return bytes;
}

} // namespace

QByteArray encodePng(const QImage& image) {
    QByteArray bytes = stampedPng(image, image.devicePixelRatio());
    // A picture whose PNG is larger than a saved console takes (a pasted photo) is kept smaller:
    // refused, it would keep every later change of the console from being saved.
    QImage smaller = image;
    double ratio = image.devicePixelRatio();
    while (bytes.size() > consoledoc::kMaxImageBytes && smaller.width() > 1 && smaller.height() > 1) {
        const double scale = 0.9 * std::sqrt(double(consoledoc::kMaxImageBytes) / double(bytes.size()));
        smaller = smaller.scaled(std::max(1, int(smaller.width() * scale)),
                                 std::max(1, int(smaller.height() * scale)), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        ratio *= scale;
        bytes = stampedPng(smaller, ratio);
    }
    return bytes;
}

QTextImageFormat imageFormat(QTextDocument& doc, const QImage& image, const QByteArray& png) {
    // Process-wide so an image moved between documents never meets another of the same name.
    static quint64 serial = 0;
    auto* console = dynamic_cast<ConsoleTextDocument*>(&doc);
    const QByteArray bytes = !png.isEmpty() ? png : console ? console->pngOf(image) : encodePng(image);
    const QString name = QStringLiteral("console-image:%1").arg(++serial);
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(image.width() / image.devicePixelRatio());
    f.setHeight(image.height() / image.devicePixelRatio());
    f.setProperty(ImagePng, bytes);
    return f;
}

QTextImageFormat ConsoleTextDocument::drawnImageFormat(const QString& key, const QImage& drawn, bool light,
                                                       Drawing draw) {
    setLight(light);
    QString name = nameOfKey_.value(key);
    if (name.isEmpty()) {
        name = QStringLiteral("console-drawing:%1").arg(nameOfKey_.size() + 1);
        nameOfKey_.insert(key, name);
        drawings_.insert(name, Entry{std::move(draw), false, 0, {}});
    }
    Entry& entry = drawings_[name];
    // A fresh drawing (another graph theme, a forgotten cache) replaces the shown one; one drawn
    // again with the same pixels changes nothing.
    if (!drawn.isNull() && (!entry.drawn || entry.imageKey != drawn.cacheKey())) {
        const QImage shown = entry.drawn ? resource(ImageResource, QUrl(name)).value<QImage>() : QImage();
        if (shown.isNull() || shown != drawn) {
            addResource(ImageResource, QUrl(name), drawn);
            entry.png.clear();
            // Other places of the text show this drawing too, and they did not change.
            if (entry.drawn) ++imagesRevision_;
        }
        entry.drawn = true;
        entry.imageKey = drawn.cacheKey();
    }
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(drawn.width() / drawn.devicePixelRatio());
    f.setHeight(drawn.height() / drawn.devicePixelRatio());
    return f;
}

bool ConsoleTextDocument::setLight(bool light) {
    if (light == light_) return false;
    light_ = light;
    if (!drawings_.isEmpty()) ++imagesRevision_;
    for (auto it = drawings_.begin(); it != drawings_.end(); ++it) {
        if (it->drawn) addResource(ImageResource, QUrl(it.key()), QVariant()); // drawn again when shown
        it->drawn = false;
        it->png.clear();
    }
    return true;
}

int ConsoleTextDocument::drawnCount() const {
    int n = 0;
    for (const Entry& e : drawings_)
        n += e.drawn ? 1 : 0;
    return n;
}

QImage ConsoleTextDocument::drawNow(const QString& name) {
    Entry& entry = drawings_[name];
    const QImage image = entry.draw ? entry.draw(light_) : QImage();
    addResource(ImageResource, QUrl(name), image);
    entry.drawn = true;
    entry.imageKey = image.cacheKey();
    return image;
}

QByteArray ConsoleTextDocument::drawingPng(const QString& name) {
    auto it = drawings_.find(name);
    if (it == drawings_.end()) return {};
    if (it->png.isEmpty()) {
        const QImage image = it->drawn ? resource(ImageResource, QUrl(name)).value<QImage>() : drawNow(name);
        const QByteArray png = pngOf(image);
        drawings_[name].png = png;
        return png;
    }
    return it->png;
}

QByteArray ConsoleTextDocument::pngOf(const QImage& image) {
    if (image.isNull()) return {};
    if (const auto it = pngByImage_.constFind(image.cacheKey()); it != pngByImage_.constEnd()) return *it;
    // Two 64-bit hashes of the pixels and the shape: a cryptographic digest would cost more than
    // the encoding it saves.
    const qint64 shape[] = {image.width(), image.height(), qint64(image.format()),
                            qint64(std::lround(image.devicePixelRatio() * 1000))};
    QByteArray key(reinterpret_cast<const char*>(shape), sizeof shape);
    for (size_t seed : {size_t(0x9e3779b97f4a7c15ULL), size_t(0xc2b2ae3d27d4eb4fULL)}) {
        const size_t h = qHashBits(image.constBits(), size_t(image.sizeInBytes()), seed);
        key.append(reinterpret_cast<const char*>(&h), sizeof h);
    }
    QByteArray png = pngByPixels_.value(key);
    if (png.isEmpty()) {
        png = encodePng(image);
        ++pngEncodes_;
        // Bounded: a long session's drawings come and go.
        if (pngBytes_ + png.size() > kMaxCachedPngBytes || pngByImage_.size() >= kMaxCachedImages) {
            pngByPixels_.clear();
            pngByImage_.clear();
            pngBytes_ = 0;
        }
        pngByPixels_.insert(key, png);
        pngBytes_ += png.size();
    }
    if (pngByImage_.size() >= kMaxCachedImages) pngByImage_.clear();
    pngByImage_.insert(image.cacheKey(), png);
    return png;
}

QVariant ConsoleTextDocument::loadResource(int type, const QUrl& name) {
    if (type == ImageResource)
        if (const QString key = name.toString(); drawings_.contains(key)) return drawNow(key);
    return QTextDocument::loadResource(type, name);
}

ConsoleText capture(const QTextDocument& doc, int start, int length) {
    const int total = textLength(doc);
    const int end = length < 0 ? total : std::min(total, start + length);
    ConsoleText out;
    forEachSegment(doc, [&](const Segment& s) {
        if (s.start >= end) return false;
        const int from = std::max(start, s.start);
        const int to = std::min(end, s.start + int(s.text.size()));
        if (to <= from) return true;
        const QString piece = s.text.mid(from - s.start, to - from);
        ConsoleSpan span = spanOf(s.format, alignOf(s.align, s.hasAlign));
        span.start = out.text.size();
        span.length = piece.size();
        if (s.format.isImageFormat()) {
            for (qsizetype i = 0; i < piece.size(); ++i)
                if (piece[i] == QChar::ObjectReplacementCharacter) {
                    QByteArray png = s.format.property(ImagePng).toByteArray();
                    auto* drawings = dynamic_cast<const ConsoleTextDocument*>(&doc);
                    const QString name = s.format.toImageFormat().name();
                    if (png.isEmpty() && drawings && drawings->isDrawing(name))
                        png = const_cast<ConsoleTextDocument*>(drawings)->drawingPng(name);
                    if (png.isEmpty()) {
                        const QImage image =
                            doc.resource(QTextDocument::ImageResource, QUrl(s.format.toImageFormat().name()))
                                .value<QImage>();
                        if (drawings) {
                            png = const_cast<ConsoleTextDocument*>(drawings)->pngOf(image);
                        } else {
                            QBuffer buffer(&png);
                            buffer.open(QIODevice::WriteOnly);
                            image.save(&buffer, "PNG");
                        }
                    }
                    out.images.append(ConsoleImage{out.text.size() + i, png});
                }
        }
        out.text += piece;
        if (spanHasContent(span)) {
            ConsoleSpan& last = out.spans.isEmpty() ? span : out.spans.last();
            ConsoleSpan probe = span;
            probe.start = last.start;
            probe.length = last.length;
            if (!out.spans.isEmpty() && last.start + last.length == span.start && probe == last)
                last.length += span.length;
            else
                out.spans.append(span);
        }
        return true;
    });
    return out;
}

void insert(QTextCursor& cursor, const ConsoleText& text) {
    QTextDocument& doc = *cursor.document();
    // The format of every character: its span's, or none.
    QList<const ConsoleSpan*> spanOfChar(text.text.size(), nullptr);
    for (const ConsoleSpan& s : text.spans)
        for (qsizetype i = std::max<qsizetype>(0, s.start);
             i < std::min(text.text.size(), s.start + s.length); ++i)
            spanOfChar[i] = &s;
    QMap<qsizetype, const QByteArray*> imageAt;
    for (const ConsoleImage& image : text.images)
        imageAt.insert(image.position, &image.png);
    const QTextBlockFormat startBlock = cursor.blockFormat();

    qsizetype paragraphStart = 0;
    auto alignFor = [&](qsizetype from) -> std::optional<Qt::Alignment> {
        const ConsoleSpan* s = from < spanOfChar.size() ? spanOfChar[from] : nullptr;
        return s ? qtAlign(s->align) : std::nullopt;
    };
    auto setParagraphAlign = [&](qsizetype from) {
        if (const auto a = alignFor(from)) {
            QTextBlockFormat bf = cursor.blockFormat();
            bf.setAlignment(*a);
            cursor.setBlockFormat(bf);
        }
    };
    qsizetype i = 0;
    while (i < text.text.size()) {
        const QChar c = text.text[i];
        const QTextCharFormat f = spanOfChar[i] ? formatOf(*spanOfChar[i]) : QTextCharFormat();
        if (c == u'\n') {
            setParagraphAlign(paragraphStart);
            cursor.insertBlock(startBlock, f);
            paragraphStart = ++i;
            continue;
        }
        if (c == QChar::ObjectReplacementCharacter && imageAt.contains(i)) {
            const QImage image = imageFromPng(*imageAt.value(i));
            if (!image.isNull()) {
                QTextImageFormat imf = imageFormat(doc, image, *imageAt.value(i));
                imf.merge(f);
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), imf);
                ++i;
                continue;
            }
        }
        qsizetype j = i + 1;
        while (j < text.text.size() && text.text[j] != u'\n' && spanOfChar[j] == spanOfChar[i] &&
               !(text.text[j] == QChar::ObjectReplacementCharacter && imageAt.contains(j)))
            ++j;
        cursor.insertText(text.text.mid(i, j - i), f);
        i = j;
    }
    if (paragraphStart < text.text.size()) setParagraphAlign(paragraphStart);
}

void load(QTextDocument& doc, const ConsoleText& text) {
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    insert(cursor, text);
    cursor.endEditBlock();
    doc.clearUndoRedoStacks();
}

} // namespace tovrika::consolerich
