#include "calculator/tools/DocumentFormatter.h"
#include "calculator/tools/FileSizeText.h"

#include <QCoreApplication>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace tovrika {

namespace {

// ---------------------------------------------------------------- JSON

struct JsonMember;

struct JsonValue {
    enum class Type { object, array, string, number, literal } type = Type::literal;
    QString text; // string contents, number text as typed, or the literal
    // Not pairs: clang 14 rejects a std::pair of a type still being defined.
    std::vector<JsonMember> members;
    std::vector<JsonValue> items;
};

struct JsonMember {
    QString key;
    JsonValue value;
};

class JsonReader {
public:
    explicit JsonReader(const QByteArray& bytes) : s_(bytes) {}

    std::optional<JsonValue> document() {
        skipSpace();
        if (pos_ >= s_.size() || (s_[pos_] != '{' && s_[pos_] != '[')) return std::nullopt;
        auto v = value(0);
        if (!v) return std::nullopt;
        skipSpace();
        if (pos_ != s_.size()) return std::nullopt;
        return v;
    }
    // Whether the reading stopped at the nesting limit.
    bool tooDeep() const { return tooDeep_; }

private:
    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool literal(const char* word) {
        const qsizetype n = qsizetype(std::strlen(word));
        if (s_.mid(pos_, n) != word) return false;
        pos_ += n;
        return true;
    }

    std::optional<JsonValue> value(int depth) {
        if (pos_ >= s_.size()) return std::nullopt;
        const char c = s_[pos_];
        // A container at depth d (the top one at 0) is level d + 1; a value inside the deepest
        // container opens no level, as text inside the deepest XML element opens none.
        if ((c == '{' || c == '[') && depth >= DocumentFormatter::maxDepth) {
            tooDeep_ = true;
            return std::nullopt;
        }
        JsonValue v;
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') {
            auto str = string();
            if (!str) return std::nullopt;
            v.type = JsonValue::Type::string;
            v.text = *str;
            return v;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        for (const char* word : {"true", "false", "null"}) {
            if (literal(word)) {
                v.text = QString::fromLatin1(word);
                return v;
            }
        }
        return std::nullopt;
    }

    std::optional<JsonValue> object(int depth) {
        JsonValue v;
        v.type = JsonValue::Type::object;
        ++pos_;
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return v;
        }
        while (true) {
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '"') return std::nullopt;
            auto key = string();
            if (!key) return std::nullopt;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':') return std::nullopt;
            ++pos_;
            skipSpace();
            auto member = value(depth + 1);
            if (!member) return std::nullopt;
            v.members.push_back({*key, std::move(*member)});
            skipSpace();
            if (pos_ >= s_.size()) return std::nullopt;
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == '}') {
                ++pos_;
                return v;
            }
            return std::nullopt;
        }
    }

    std::optional<JsonValue> array(int depth) {
        JsonValue v;
        v.type = JsonValue::Type::array;
        ++pos_;
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return v;
        }
        while (true) {
            skipSpace();
            auto item = value(depth + 1);
            if (!item) return std::nullopt;
            v.items.push_back(std::move(*item));
            skipSpace();
            if (pos_ >= s_.size()) return std::nullopt;
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == ']') {
                ++pos_;
                return v;
            }
            return std::nullopt;
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    std::optional<JsonValue> number() {
        const qsizetype start = pos_;
        if (s_[pos_] == '-') ++pos_;
        if (pos_ >= s_.size()) return std::nullopt;
        if (s_[pos_] == '0') {
            ++pos_;
        } else if (digit(s_[pos_])) {
            while (pos_ < s_.size() && digit(s_[pos_]))
                ++pos_;
        } else {
            return std::nullopt;
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (pos_ >= s_.size() || !digit(s_[pos_])) return std::nullopt;
            while (pos_ < s_.size() && digit(s_[pos_]))
                ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (pos_ >= s_.size() || !digit(s_[pos_])) return std::nullopt;
            while (pos_ < s_.size() && digit(s_[pos_]))
                ++pos_;
        }
        JsonValue v;
        v.type = JsonValue::Type::number;
        v.text = QString::fromLatin1(s_.mid(start, pos_ - start));
        return v;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // One UTF-8 sequence, strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
    bool utf8(char32_t& out) {
        const auto b0 = uchar(s_[pos_]);
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            out = b0;
            ++pos_;
            return true;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (pos_ + extra >= s_.size()) return false;
        for (int i = 1; i <= extra; ++i) {
            const auto b = uchar(s_[pos_ + i]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        pos_ += extra + 1;
        out = cp;
        return true;
    }

    std::optional<QString> string() {
        ++pos_; // the opening quote
        QString out;
        while (true) {
            if (pos_ >= s_.size()) return std::nullopt;
            const char c = s_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (uchar(c) < 0x20) return std::nullopt;
            if (c == '\\') {
                if (pos_ + 1 >= s_.size()) return std::nullopt;
                const char e = s_[pos_ + 1];
                pos_ += 2;
                switch (e) {
                case '"':
                    out += QLatin1Char('"');
                    break;
                case '\\':
                    out += QLatin1Char('\\');
                    break;
                case '/':
                    out += QLatin1Char('/');
                    break;
                case 'b':
                    out += QChar(0x08);
                    break;
                case 'f':
                    out += QChar(0x0C);
                    break;
                case 'n':
                    out += QLatin1Char('\n');
                    break;
                case 'r':
                    out += QLatin1Char('\r');
                    break;
                case 't':
                    out += QLatin1Char('\t');
                    break;
                case 'u': {
                    if (pos_ + 4 > s_.size()) return std::nullopt;
                    int unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int h = hexValue(s_[pos_ + i]);
                        if (h < 0) return std::nullopt;
                        unit = unit * 16 + h;
                    }
                    pos_ += 4;
                    out += QChar(char16_t(unit));
                    break;
                }
                default:
                    return std::nullopt;
                }
                continue;
            }
            char32_t cp = 0;
            if (!utf8(cp)) return std::nullopt;
            out += QString::fromUcs4(&cp, 1);
        }
    }

    const QByteArray& s_;
    qsizetype pos_ = 0;
    bool tooDeep_ = false;
};

void writeJsonString(const QString& s, QString& out) {
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        switch (u) {
        case '"':
            out += QLatin1String("\\\"");
            continue;
        case '\\':
            out += QLatin1String("\\\\");
            continue;
        case '\n':
            out += QLatin1String("\\n");
            continue;
        case '\r':
            out += QLatin1String("\\r");
            continue;
        case '\t':
            out += QLatin1String("\\t");
            continue;
        case 0x08:
            out += QLatin1String("\\b");
            continue;
        case 0x0C:
            out += QLatin1String("\\f");
            continue;
        default:
            break;
        }
        const bool pairedHigh = c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        const bool pairedLow = c.isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate();
        // Control characters and unpaired surrogates (from \u escapes) stay escaped.
        if (u < 0x20 || (c.isSurrogate() && !pairedHigh && !pairedLow))
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
}

// False, with the text cut short, once it has grown past maxOutput.
bool writeJson(const JsonValue& v, bool pretty, int depth, QString& out) {
    const auto newline = [&](int d) {
        if (!pretty) return;
        out += QLatin1Char('\n');
        out += QString(d * 2, QLatin1Char(' '));
    };
    if (out.size() > DocumentFormatter::maxOutput) return false;
    switch (v.type) {
    case JsonValue::Type::string:
        writeJsonString(v.text, out);
        return true;
    case JsonValue::Type::number:
    case JsonValue::Type::literal:
        out += v.text;
        return true;
    case JsonValue::Type::array:
        out += QLatin1Char('[');
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            if (i) out += QLatin1Char(',');
            newline(depth + 1);
            if (!writeJson(v.items[i], pretty, depth + 1, out)) return false;
        }
        if (!v.items.empty()) newline(depth);
        out += QLatin1Char(']');
        return out.size() <= DocumentFormatter::maxOutput;
    case JsonValue::Type::object: {
        // A repeated key keeps its last value, as a dictionary would.
        std::map<QString, const JsonValue*> sorted;
        for (const auto& [key, member] : v.members)
            sorted[key] = &member;
        out += QLatin1Char('{');
        bool first = true;
        for (const auto& [key, member] : sorted) {
            if (!first) out += QLatin1Char(',');
            first = false;
            newline(depth + 1);
            writeJsonString(key, out);
            out += pretty ? QLatin1String(": ") : QLatin1String(":");
            if (!writeJson(*member, pretty, depth + 1, out)) return false;
        }
        if (!sorted.empty()) newline(depth);
        out += QLatin1Char('}');
        return out.size() <= DocumentFormatter::maxOutput;
    }
    }
    return true;
}

std::optional<JsonValue> readJson(const QByteArray& utf8, bool* tooDeep = nullptr) {
    JsonReader reader(utf8);
    auto doc = reader.document();
    if (tooDeep) *tooDeep = !doc && reader.tooDeep();
    return doc;
}

// ---------------------------------------------------------------- XML

struct XmlUnit {
    enum class Type { start, end, empty, other, cdata, text } type;
    qsizetype from = 0, to = 0; // [from, to) in the source
};

// Splits well-formed XML into markup and text runs; quoted attribute values, comments, CDATA
// sections and a DOCTYPE's internal subset are one unit each, whatever they contain.
std::vector<XmlUnit> xmlUnits(const QString& s) {
    std::vector<XmlUnit> units;
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto endOf = [&](qsizetype from, const QString& closing) {
        const qsizetype at = s.indexOf(closing, from);
        return at < 0 ? n : at + closing.size();
    };
    while (i < n) {
        if (s[i] != QLatin1Char('<')) {
            const qsizetype next = s.indexOf(QLatin1Char('<'), i);
            const qsizetype to = next < 0 ? n : next;
            units.push_back({XmlUnit::Type::text, i, to});
            i = to;
            continue;
        }
        if (s.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype to = endOf(i + 4, QStringLiteral("-->"));
            units.push_back({XmlUnit::Type::other, i, to});
            i = to;
        } else if (s.mid(i, 9) == QLatin1String("<![CDATA[")) {
            const qsizetype to = endOf(i + 9, QStringLiteral("]]>"));
            units.push_back({XmlUnit::Type::cdata, i, to});
            i = to;
        } else if (s.mid(i, 2) == QLatin1String("<?")) {
            const qsizetype to = endOf(i + 2, QStringLiteral("?>"));
            units.push_back({XmlUnit::Type::other, i, to});
            i = to;
        } else {
            // A tag or a declaration: ends at the first ">" outside quotes and brackets.
            const bool declaration = s.mid(i, 2) == QLatin1String("<!");
            QChar quote;
            int brackets = 0;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                const QChar c = s[j];
                if (!quote.isNull()) {
                    if (c == quote) quote = QChar();
                } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    quote = c;
                } else if (declaration && c == QLatin1Char('[')) {
                    ++brackets;
                } else if (declaration && c == QLatin1Char(']')) {
                    --brackets;
                } else if (c == QLatin1Char('>') && brackets <= 0) {
                    break;
                }
            }
            const qsizetype to = std::min(n, j + 1);
            XmlUnit::Type type = XmlUnit::Type::start;
            if (declaration)
                type = XmlUnit::Type::other;
            else if (s.mid(i, 2) == QLatin1String("</"))
                type = XmlUnit::Type::end;
            else if (s.mid(to - 2, 2) == QLatin1String("/>"))
                type = XmlUnit::Type::empty;
            units.push_back({type, i, to});
            i = to;
        }
    }
    return units;
}

bool xmlSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

// One attribute of a tag: its text with the white space before it, and its name.
struct TagAttribute {
    qsizetype from, to, nameFrom, nameTo;
};

// The attributes of the tag [from, to) as far as they read as white space, a name, "=" and a
// quoted value; what follows them (the tag's end, or what does not read so) stays the tag's own.
std::vector<TagAttribute> tagAttributes(const QString& s, qsizetype from, qsizetype to) {
    const auto nameChar = [&](qsizetype i) {
        const QChar c = s[i];
        return !xmlSpace(c) && c != QLatin1Char('=') && c != QLatin1Char('>') && c != QLatin1Char('/') &&
               c != QLatin1Char('"') && c != QLatin1Char('\'') && c != QLatin1Char('<');
    };
    const auto skipSpace = [&](qsizetype i) {
        while (i < to && xmlSpace(s[i]))
            ++i;
        return i;
    };
    std::vector<TagAttribute> out;
    qsizetype i = from + 1;
    while (i < to && nameChar(i))
        ++i;
    for (;;) {
        const qsizetype name = skipSpace(i);
        qsizetype end = name;
        while (end < to && nameChar(end))
            ++end;
        if (name == i || end == name) break;
        qsizetype value = skipSpace(end);
        if (value >= to || s[value] != QLatin1Char('=')) break;
        value = skipSpace(value + 1);
        if (value >= to || (s[value] != QLatin1Char('"') && s[value] != QLatin1Char('\''))) break;
        const qsizetype close = s.indexOf(s[value], value + 1);
        if (close < 0 || close >= to) break;
        out.push_back({i, close + 1, name, end});
        i = close + 1;
    }
    return out;
}

// What the reader checks. Comparing each attribute of an element with every other, it would take
// minutes over one element of 20,000: an element keeps its first attributeGroup attributes, and
// the others go to a second document in elements of that many each, behind the first one's prolog
// (for the entities their values may name). Their names are compared here, in a hash set.
struct XmlCheckTexts {
    QString main, groups;
    bool repeatedName = false;
};

XmlCheckTexts checkTexts(const QString& s, const std::vector<XmlUnit>& units) {
    constexpr auto group = std::size_t(DocumentFormatter::attributeGroup);
    XmlCheckTexts out;
    qsizetype copied = 0, prologEnd = -1;
    for (const XmlUnit& u : units) {
        if (u.type != XmlUnit::Type::start && u.type != XmlUnit::Type::empty) continue;
        if (prologEnd < 0) prologEnd = u.from;
        const std::vector<TagAttribute> attributes = tagAttributes(s, u.from, u.to);
        if (attributes.size() <= group) continue;
        QSet<QStringView> names;
        names.reserve(qsizetype(attributes.size()));
        for (const TagAttribute& a : attributes) {
            const QStringView name = QStringView(s).mid(a.nameFrom, a.nameTo - a.nameFrom);
            if (names.contains(name)) {
                out.repeatedName = true;
                return out;
            }
            names.insert(name);
        }
        out.main += QStringView(s).mid(copied, attributes[group - 1].to - copied);
        copied = attributes.back().to;
        for (std::size_t k = group; k < attributes.size(); k += group) {
            const std::size_t last = std::min(k + group, attributes.size()) - 1;
            out.groups += QLatin1String("<e");
            out.groups += QStringView(s).mid(attributes[k].from, attributes[last].to - attributes[k].from);
            out.groups += QLatin1String("/>");
        }
    }
    if (out.groups.isEmpty()) {
        out.main = s;
        return out;
    }
    out.main += QStringView(s).mid(copied);
    out.groups = s.left(prologEnd) + QLatin1String("<r>") + out.groups + QLatin1String("</r>");
    return out;
}

bool blank(const QString& s, const XmlUnit& u) {
    for (qsizetype i = u.from; i < u.to; ++i)
        if (!s[i].isSpace()) return false;
    return true;
}

// Writes the units in one pass with an explicit depth, so neither deep nesting nor large
// elements cost more than their own text and indentation.
class XmlWriter {
public:
    XmlWriter(const QString& s, bool pretty) : s_(s), units_(xmlUnits(s)), pretty_(pretty) {
        // Per start tag: its matching end, and whether it is written on one line as typed
        // (no children but blank text, or character data among its children).
        struct Open {
            std::size_t start;
            bool childless = true;
            bool mixed = false;
        };
        std::vector<Open> open;
        match_.assign(units_.size(), 0);
        oneLine_.assign(units_.size(), false);
        for (std::size_t k = 0; k < units_.size(); ++k) {
            const XmlUnit& u = units_[k];
            const bool blankText = u.type == XmlUnit::Type::text && blank(s_, u);
            if (!open.empty() && u.type != XmlUnit::Type::end && !blankText) {
                open.back().childless = false;
                // An element with character data among its children keeps its content as typed:
                // any white space added there would become part of its text.
                if (u.type == XmlUnit::Type::cdata || u.type == XmlUnit::Type::text) open.back().mixed = true;
            }
            if (u.type == XmlUnit::Type::start) open.push_back({k});
            if (u.type == XmlUnit::Type::end && !open.empty()) {
                match_[open.back().start] = k;
                oneLine_[open.back().start] = open.back().childless || open.back().mixed;
                open.pop_back();
            }
        }
    }

    // The text, or nothing once it would be longer than maxOutput.
    std::optional<QString> write() {
        std::vector<bool> closes(units_.size(), false); // ends of elements written over lines
        int depth = 0;
        for (std::size_t k = 0; k < units_.size(); ++k) {
            if (out_.size() > DocumentFormatter::maxOutput) return std::nullopt;
            const XmlUnit& u = units_[k];
            if (u.type == XmlUnit::Type::text && blank(s_, u)) continue;
            if (u.type == XmlUnit::Type::start && match_[k] > k) {
                const std::size_t end = match_[k];
                if (oneLine_[k]) {
                    line(depth, u.from, units_[end].to);
                    k = end;
                } else {
                    line(depth, u.from, u.to);
                    closes[end] = true;
                    ++depth;
                }
                continue;
            }
            if (closes[k]) depth = std::max(0, depth - 1);
            line(depth, u.from, u.to);
        }
        if (out_.size() > DocumentFormatter::maxOutput) return std::nullopt;
        return out_;
    }

private:
    void line(int depth, qsizetype from, qsizetype to) {
        if (pretty_) {
            if (!out_.isEmpty()) out_ += QLatin1Char('\n');
            out_.append(QString(depth * 2, QLatin1Char(' ')));
        }
        out_ += QStringView(s_).mid(from, to - from);
    }

    const QString& s_;
    std::vector<XmlUnit> units_;
    std::vector<std::size_t> match_;
    std::vector<bool> oneLine_;
    bool pretty_;
    QString out_;
};

QString trimmedSpace(const QString& text) {
    return text.trimmed();
}

} // namespace

std::optional<QString> DocumentFormatter::formatJSON(const QByteArray& utf8, bool pretty) {
    const auto doc = readJson(utf8);
    if (!doc) return std::nullopt;
    QString out;
    if (!writeJson(*doc, pretty, 0, out)) return std::nullopt;
    return out;
}

DocumentFormatter::XmlCheck DocumentFormatter::checkXML(const QString& text) {
    const XmlCheckTexts texts = checkTexts(text, xmlUnits(text));
    if (texts.repeatedName) return XmlCheck::malformed;
    QXmlStreamReader reader(texts.main);
    // Well-formed XML needs no namespace declarations (xmllint accepts an undeclared prefix), and
    // looking each prefix up along the declarations in scope would cost their number per name.
    reader.setNamespaceProcessing(false);
    // Entities stay unresolved: the reader never fetches external ones, and the formatter
    // writes the source text, not what the reader made of it.
    bool sawRoot = false;
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            sawRoot = true;
            // Refused before reading on: pretty output grows with depth times lines.
            if (++depth > maxDepth) return XmlCheck::tooDeep;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError() || !sawRoot) return XmlCheck::malformed;
    if (texts.groups.isEmpty()) return XmlCheck::wellFormed;
    QXmlStreamReader groups(texts.groups);
    groups.setNamespaceProcessing(false);
    while (!groups.atEnd())
        groups.readNext();
    return groups.hasError() ? XmlCheck::malformed : XmlCheck::wellFormed;
}

bool DocumentFormatter::isTooDeepJSON(const QByteArray& utf8) {
    bool tooDeep = false;
    readJson(utf8, &tooDeep);
    return tooDeep;
}

bool DocumentFormatter::isWellFormedXML(const QString& text) {
    return checkXML(text) == XmlCheck::wellFormed;
}

std::optional<QString> DocumentFormatter::formatXML(const QString& text, bool pretty) {
    if (!isWellFormedXML(text)) return std::nullopt;
    return XmlWriter(text, pretty).write();
}

DocumentTransform DocumentFormatter::transform(const QString& text, bool pretty) {
    DocumentTransform t;
    const QString trimmed = trimmedSpace(text);
    if (trimmed.isEmpty()) {
        t.empty = true;
        return t;
    }
    bool jsonTooDeep = false;
    if (const auto json = readJson(trimmed.toUtf8(), &jsonTooDeep)) {
        QString out;
        if (!writeJson(*json, pretty, 0, out)) {
            t.tooLong = true;
            return t;
        }
        t.kind = DocumentKind::json;
        t.text = std::move(out);
        return t;
    }
    if (jsonTooDeep) {
        t.tooDeep = true;
        t.deepKind = DocumentKind::json;
        return t;
    }
    switch (checkXML(trimmed)) {
    case XmlCheck::wellFormed:
        if (auto xml = XmlWriter(trimmed, pretty).write()) {
            t.kind = DocumentKind::xml;
            t.text = std::move(*xml);
        } else {
            t.tooLong = true;
        }
        break;
    case XmlCheck::tooDeep:
        t.tooDeep = true;
        t.deepKind = DocumentKind::xml;
        break;
    case XmlCheck::malformed:
        break;
    }
    return t;
}

DocumentFormatter::Shown DocumentFormatter::shown(const QString& text) {
    const qsizetype n = text.size();
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype at = text.indexOf(QLatin1Char('\n'), from);
        return at < 0 ? n : at;
    };
    bool fits = n <= maxShownText;
    for (qsizetype from = 0; fits && from <= n;) {
        const qsizetype at = lineEnd(from);
        fits = at - from <= maxShownLine;
        from = at + 1;
    }
    Shown out;
    if (fits) {
        out.text = text;
        return out;
    }
    out.shortened = true;
    const QString mark = QStringLiteral(" …");
    for (qsizetype from = 0; from <= n;) {
        const qsizetype at = lineEnd(from);
        qsizetype take = std::min(at - from, maxShownLine);
        // Never half of a surrogate pair.
        if (take < at - from && take > 0 && text[from + take - 1].isHighSurrogate()) --take;
        if (out.text.size() + take > maxShownText) {
            out.text += mark;
            break;
        }
        out.text += QStringView(text).mid(from, take);
        if (take < at - from) out.text += mark;
        if (at == n) break;
        out.text += QLatin1Char('\n');
        from = at + 1;
    }
    return out;
}

qsizetype DocumentFormatter::characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString DocumentFormatter::initialStatus() {
    return QCoreApplication::translate("DocumentViewer", "Paste JSON or XML, then Format");
}

QString DocumentFormatter::tooLargeStatus(const QString& fileName, qint64 bytes) {
    return QStringLiteral("⚠︎ ") +
           QCoreApplication::translate("DocumentViewer",
                                       "%1 has %2 MB; the viewer opens files of at most %3 MB")
               .arg(fileName, megabytesRoundedUp(bytes))
               .arg(maxOpenBytes / (1024 * 1024));
}

QString DocumentFormatter::status(const DocumentTransform& t) {
    if (t.empty) return QCoreApplication::translate("DocumentViewer", "Nothing to format");
    const QString chars = QCoreApplication::translate("DocumentViewer", "chars");
    const QString count = QString::number(characterCount(t.text));
    switch (t.kind) {
    case DocumentKind::json:
        return QStringLiteral("JSON ✓  (") + count + QLatin1Char(' ') + chars + QLatin1Char(')');
    case DocumentKind::xml:
        return QStringLiteral("XML ✓  (") + count + QLatin1Char(' ') + chars + QLatin1Char(')');
    case DocumentKind::none:
        break;
    }
    if (t.tooDeep && t.deepKind == DocumentKind::json)
        return QStringLiteral("⚠︎ ") +
               QCoreApplication::translate("DocumentViewer", "JSON nested deeper than %1 levels")
                   .arg(maxDepth);
    if (t.tooDeep)
        return QStringLiteral("⚠︎ ") +
               QCoreApplication::translate("DocumentViewer", "XML nested deeper than %1 levels")
                   .arg(maxDepth);
    if (t.tooLong)
        return QStringLiteral("⚠︎ ") +
               QCoreApplication::translate("DocumentViewer",
                                           "The result would be longer than %L1 characters; the text is "
                                           "left as it was")
                   .arg(maxOutput);
    return QStringLiteral("⚠︎ ") + QCoreApplication::translate("DocumentViewer", "Not valid JSON or XML");
}

} // namespace tovrika
