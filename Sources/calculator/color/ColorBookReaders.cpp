// The readers of colour-book files. The binary ones take any bytes: every field's bounds are
// tested before it is read, in 64-bit arithmetic so a huge count cannot wrap, and every loop
// consumes bytes, so its turns are bounded by the file's size.
#include "calculator/color/ColorCatalog.h"
#include "calculator/color/ColorText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <bit>
#include <cmath>

namespace tovrika {

namespace {

class ByteReader {
public:
    ByteReader(QByteArrayView data, qint64 pos) : data_(data), pos_(pos) {}

    qint64 pos() const { return pos_; }
    qint64 size() const { return data_.size(); }
    bool fits(qint64 n) const { return n >= 0 && n <= data_.size() - pos_; }
    // Moves to `end`, but never past the end of the data.
    void moveTo(qint64 end) { pos_ = std::min(end, qint64(data_.size())); }

    std::optional<quint16> u16() {
        if (!fits(2)) return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(data_.data() + pos_);
        pos_ += 2;
        return quint16((p[0] << 8) | p[1]);
    }
    std::optional<quint32> u32() {
        if (!fits(4)) return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(data_.data() + pos_);
        pos_ += 4;
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    }
    std::optional<QByteArrayView> bytes(qint64 n) {
        if (!fits(n)) return std::nullopt;
        const QByteArrayView out = data_.sliced(pos_, n);
        pos_ += n;
        return out;
    }

private:
    QByteArrayView data_;
    qint64 pos_;
};

// Big-endian UTF-16; nothing for an unpaired surrogate.
std::optional<QString> utf16BE(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate()) {
            if (i + 1 >= out.size() || !out[i + 1].isLowSurrogate()) return std::nullopt;
            ++i;
        } else if (out[i].isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<QString> ascii(QByteArrayView bytes) {
    for (char c : bytes)
        if (uchar(c) >= 0x80) return std::nullopt;
    return QString::fromLatin1(bytes);
}

std::optional<double> f32(ByteReader& in) {
    const auto bits = in.u32();
    if (!bits) return std::nullopt;
    return double(std::bit_cast<float>(*bits));
}

// Reads a u32-counted UTF-16 text of a binary book; nothing when the count or its bytes do not fit.
// When only the bytes do not fit, the position stays after the count.
std::optional<QByteArrayView> acbText(ByteReader& in) {
    const auto count = in.u32();
    if (!count) return std::nullopt;
    return in.bytes(qint64(*count) * 2);
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QStringList nonEmptyLines(const QString& text) {
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i])) continue;
        if (i > start) out.append(text.sliced(start, i - start));
        start = i + 1;
    }
    return out;
}

QList<ColorCatalog::Entry> parseJson(const QJsonDocument& doc) {
    QList<ColorCatalog::Entry> out;
    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        for (const QJsonValue& v : array)
            if (!v.isObject()) return {};
        for (const QJsonValue& v : array) {
            const QJsonObject o = v.toObject();
            const QJsonValue name = o.value(QLatin1String("name"));
            if (!name.isString()) continue;
            for (const char* key : {"hex", "color", "value"}) {
                if (!o.contains(QLatin1String(key))) continue;
                const QJsonValue hex = o.value(QLatin1String(key));
                if (hex.isString())
                    if (const auto c = ColorCatalog::color(hex.toString())) out.append({name.toString(), *c});
                break;
            }
        }
        return out;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().isString()) return {};
    for (auto it = object.begin(); it != object.end(); ++it)
        if (const auto c = ColorCatalog::color(it.value().toString())) out.append({it.key(), *c});
    sortByCodePoints(out, [](const ColorCatalog::Entry& e) { return e.name; });
    return out;
}

} // namespace

QList<ColorCatalog::Entry> ColorCatalog::parseACB(QByteArrayView data) {
    if (data.size() < 21 || !data.startsWith("8BCB")) return {};
    ByteReader in(data, 4);
    (void)in.u16(); // version
    (void)in.u16(); // book identifier
    for (int i = 0; i < 4; ++i)
        (void)acbText(in); // title, prefix, suffix, description
    const auto count = in.u16();
    (void)in.u16(); // page size
    (void)in.u16(); // page selector offset
    const auto space = in.u16();
    if (!count || *count == 0 || !space) return {};
    if (*space != 0 && *space != 2 && *space != 7) return {};
    const qint64 componentBytes = *space == 2 ? 4 : 3;

    QList<Entry> out;
    for (int i = 0; i < *count; ++i) {
        const auto nameBytes = acbText(in);
        if (!nameBytes) break;
        const auto name = utf16BE(*nameBytes);
        if (!name) break;
        const auto codeBytes = in.bytes(6);
        if (!codeBytes) break;
        const QString code = trimBlanks(ascii(*codeBytes).value_or(QString()));
        const auto v = in.bytes(componentBytes);
        if (!v) break;
        const auto byte = [&](int k) { return double(uchar((*v)[k])); };
        Color color = Color::rgb(0, 0, 0);
        if (*space == 0)
            color = Color::rgb(byte(0) / 255, byte(1) / 255, byte(2) / 255);
        else if (*space == 2) // the file stores 255 for no ink
            color = Color::cmyk(1 - byte(0) / 255, 1 - byte(1) / 255, 1 - byte(2) / 255, 1 - byte(3) / 255);
        else
            color = labToColor(byte(0) * 100 / 255, byte(1) - 128, byte(2) - 128);
        out.append({name->isEmpty() ? code : *name, color});
    }
    return out;
}

QList<ColorCatalog::Entry> ColorCatalog::parseASE(QByteArrayView data) {
    if (data.size() < 13 || !data.startsWith("ASEF")) return {};
    ByteReader in(data, 8);
    const auto blocks = in.u32();
    if (!blocks || *blocks == 0) return {};

    QList<Entry> out;
    for (quint32 b = 0; b < *blocks; ++b) {
        const auto type = in.u16();
        const auto length = in.u32();
        if (!type || !length) break;
        const qint64 end = in.pos() + qint64(*length);
        if (*type != 1) {
            in.moveTo(end);
            continue;
        }
        const auto nameCount = in.u16();
        if (!nameCount) break;
        const auto nameBytes = in.bytes(qint64(*nameCount) * 2);
        if (!nameBytes) break;
        QString name = utf16BE(*nameBytes).value_or(QString());
        while (name.endsWith(QChar(0)))
            name.chop(1);
        while (name.startsWith(QChar(0)))
            name.remove(0, 1);
        const auto modelBytes = in.bytes(4);
        if (!modelBytes) break;
        const auto model = ascii(*modelBytes);
        if (!model) break;

        std::optional<Color> color;
        const auto values = [&](int n) {
            std::array<double, 4> v{};
            for (int k = 0; k < n; ++k) {
                const auto f = f32(in);
                if (!f) return std::optional<std::array<double, 4>>();
                v[size_t(k)] = *f;
            }
            return std::optional(v);
        };
        if (*model == QLatin1String("RGB ")) {
            if (const auto v = values(3)) color = Color::rgb((*v)[0], (*v)[1], (*v)[2]);
        } else if (*model == QLatin1String("CMYK")) {
            if (const auto v = values(4)) color = Color::cmyk((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
        } else if (*model == QLatin1String("LAB ")) {
            if (const auto v = values(3)) color = labToColor((*v)[0] * 100, (*v)[1], (*v)[2]);
        } else if (*model == QLatin1String("Gray")) {
            if (const auto v = values(1)) color = Color::gray((*v)[0]);
        }
        if (color && !name.isEmpty()) out.append({name, *color});
        in.moveTo(end);
    }
    return out;
}

QList<ColorCatalog::Entry> ColorCatalog::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[') || trimmed.startsWith(u'{')) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && !doc.isNull()) return parseJson(doc);
    }
    QList<Entry> out;
    for (const QString& raw : nonEmptyLines(trimmed)) {
        const QString line = trimBlanks(raw);
        if (line.isEmpty()) continue;
        if (line.startsWith(u'#') && line.size() > 7) continue;          // a comment
        if (line.toLower().startsWith(QLatin1String("name,"))) continue; // a header row
        QStringList pieces;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] != u',' && line[i] != u';' && line[i] != u'\t') continue;
            if (i > start) pieces.append(trimBlanks(line.sliced(start, i - start)));
            start = i + 1;
        }
        if (pieces.size() < 2) continue;
        if (const auto c = color(pieces[1]))
            out.append({pieces[0], *c});
        else if (const auto c = color(pieces[0]))
            out.append({pieces[1], *c});
    }
    return out;
}

Color ColorCatalog::labToColor(double L, double a, double b) {
    const double fy = (L + 16) / 116;
    const double fx = fy + a / 500;
    const double fz = fy - b / 200;
    const auto inverse = [](double t) {
        const double t3 = t * t * t;
        return t3 > 0.008856 ? t3 : (t - 16.0 / 116) / 7.787;
    };
    const double X = inverse(fx) * 0.96422;
    const double Y = inverse(fy);
    const double Z = inverse(fz) * 0.82521;
    const double linear[3] = {
        3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z,
        -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z,
        0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z,
    };
    double encoded[3];
    for (int i = 0; i < 3; ++i) {
        double v = std::isnan(linear[i]) ? 0 : std::clamp(linear[i], 0.0, 1.0);
        encoded[i] = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    }
    return Color::rgb(encoded[0], encoded[1], encoded[2]);
}

} // namespace tovrika
