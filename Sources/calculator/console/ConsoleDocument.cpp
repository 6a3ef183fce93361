#include "calculator/console/ConsoleDocument.h"
#include "calculator/console/ConsolePlots.h"
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/engine/NumberText.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <cmath>

namespace tovrika::consoledoc {
namespace {

const QString kFormatName = QStringLiteral("tovrika-console-document");

QString tr(const char* text) {
    return QCoreApplication::translate("ConsoleDocument", text);
}

QJsonValue numberValue(double v) {
    if (std::isfinite(v)) return v;
    if (std::isnan(v)) return QStringLiteral("nan");
    return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
}

QJsonObject spanObject(const ConsoleSpan& s) {
    QJsonObject o;
    o["start"] = double(s.start);
    o["length"] = double(s.length);
    if (s.blockUnit) o["blockUnit"] = double(*s.blockUnit);
    if (s.logIndex) o["logIndex"] = double(*s.logIndex);
    if (s.blockSource) o["blockSource"] = *s.blockSource;
    if (s.blockPlot) o["blockPlot"] = *s.blockPlot;
    if (s.blockFrame) o["blockFrame"] = true;
    if (!s.link.isEmpty()) o["link"] = s.link;
    if (!s.fontFamily.isEmpty()) o["font"] = s.fontFamily;
    if (s.fontSize > 0) o["size"] = s.fontSize;
    if (s.bold) o["bold"] = true;
    if (s.italic) o["italic"] = true;
    if (s.underline) o["underline"] = true;
    if (s.strikethrough) o["strike"] = true;
    if (s.baselineOffset != 0) o["baseline"] = s.baselineOffset;
    if (!s.color.isEmpty()) o["color"] = s.color;
    if (s.align != ConsoleAlign::None) o["align"] = int(s.align);
    return o;
}

QJsonObject textObject(const ConsoleText& t) {
    QJsonArray spans;
    for (const ConsoleSpan& s : t.spans)
        spans.append(spanObject(s));
    QJsonArray images;
    for (const ConsoleImage& im : t.images)
        images.append(
            QJsonObject{{"at", double(im.position)}, {"png", QString::fromLatin1(im.png.toBase64())}});
    return QJsonObject{{"text", t.text}, {"spans", spans}, {"images", images}};
}

QJsonArray framesArray(const QMap<qint64, ConsoleText>& frames) {
    QJsonArray out;
    for (auto it = frames.begin(); it != frames.end(); ++it)
        out.append(QJsonObject{{"id", double(it.key())}, {"text", textObject(it.value())}});
    return out;
}

// Reading: every check fails with a message naming what is wrong; nothing is kept on failure.
struct Reader {
    QString error;

    bool fail(const QString& what) {
        if (error.isEmpty()) error = what;
        return false;
    }
    bool onlyKeys(const QJsonObject& o, std::initializer_list<const char*> allowed, const QString& where) {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char* k : allowed)
                known = known || it.key() == QLatin1String(k);
            if (!known) return fail(tr("Unknown field \"%1\" in %2.").arg(it.key().left(40), where));
        }
        return true;
    }
    bool integer(const QJsonValue& v, qint64 min, qint64 max, qint64& out, const QString& what) {
        if (!v.isDouble()) return fail(tr("%1 is not a number.").arg(what));
        const double d = v.toDouble();
        if (!(d >= double(min) && d <= double(max)) || std::floor(d) != d)
            return fail(tr("%1 is out of range.").arg(what));
        out = qint64(d);
        return true;
    }
    bool text(const QJsonValue& value, ConsoleText& out) {
        if (!value.isObject()) return fail(tr("The document text is missing."));
        const QJsonObject o = value.toObject();
        if (!onlyKeys(o, {"text", "spans", "images"}, tr("the document text"))) return false;
        if (!o.value("text").isString()) return fail(tr("The document text is missing."));
        ConsoleText t;
        t.text = o.value("text").toString();
        if (t.text.size() > kMaxTextChars) return fail(tr("The document text is too long."));
        const QJsonValue spans = o.value("spans");
        if (!spans.isUndefined()) {
            if (!spans.isArray()) return fail(tr("The text runs are damaged."));
            const QJsonArray a = spans.toArray();
            if (a.size() > kMaxSpans) return fail(tr("The document has too many text runs."));
            qsizetype end = 0;
            for (const QJsonValue& sv : a) {
                ConsoleSpan s;
                if (!span(sv, t.text.size(), s)) return false;
                if (s.start < end) return fail(tr("The text runs overlap."));
                end = s.start + s.length;
                t.spans.append(std::move(s));
            }
        }
        const QJsonValue images = o.value("images");
        if (!images.isUndefined()) {
            if (!images.isArray()) return fail(tr("The images are damaged."));
            const QJsonArray a = images.toArray();
            if (a.size() > kMaxImages) return fail(tr("The document has too many images."));
            qsizetype last = -1;
            for (const QJsonValue& iv : a) {
                if (!iv.isObject()) return fail(tr("The images are damaged."));
                const QJsonObject io = iv.toObject();
                if (!onlyKeys(io, {"at", "png"}, tr("an image"))) return false;
                qint64 at = 0;
                if (!integer(io.value("at"), 0, t.text.size() - 1, at, tr("An image position"))) return false;
                if (at <= last || t.text.at(at) != QChar(0xFFFC))
                    return fail(tr("An image is not at an image character."));
                last = at;
                const QJsonValue png = io.value("png");
                if (!png.isString() || png.toString().size() > kMaxImageBytes / 3 * 4 + 4)
                    return fail(tr("An image is damaged or too large."));
                const auto decoded = QByteArray::fromBase64Encoding(png.toString().toLatin1(),
                                                                    QByteArray::AbortOnBase64DecodingErrors);
                static const QByteArray pngMagic("\x89PNG\r\n\x1a\n", 8);
                if (!decoded || !decoded.decoded.startsWith(pngMagic))
                    return fail(tr("An image is not a PNG image."));
                t.images.append({at, decoded.decoded});
            }
        }
        out = std::move(t);
        return true;
    }
    bool optionalString(const QJsonObject& o, const char* key, qsizetype limit, QString& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return true;
        if (!v.isString() || v.toString().size() > limit)
            return fail(tr("The field \"%1\" of a text run is damaged.").arg(QLatin1String(key)));
        out = v.toString();
        return true;
    }
    bool optionalBool(const QJsonObject& o, const char* key, bool& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return true;
        if (!v.isBool())
            return fail(tr("The field \"%1\" of a text run is damaged.").arg(QLatin1String(key)));
        out = v.toBool();
        return true;
    }
    bool span(const QJsonValue& value, qsizetype textSize, ConsoleSpan& s) {
        if (!value.isObject()) return fail(tr("The text runs are damaged."));
        const QJsonObject o = value.toObject();
        if (!onlyKeys(o,
                      {"start", "length", "blockUnit", "logIndex", "blockSource", "blockPlot", "blockFrame",
                       "link", "font", "size", "bold", "italic", "underline", "strike", "baseline", "color",
                       "align"},
                      tr("a text run")))
            return false;
        qint64 start = 0, length = 0;
        if (!integer(o.value("start"), 0, textSize, start, tr("A run start"))) return false;
        if (!integer(o.value("length"), 1, textSize - start, length, tr("A run length"))) return false;
        s.start = start;
        s.length = length;
        qint64 n = 0;
        if (o.contains("blockUnit")) {
            if (!integer(o.value("blockUnit"), 1, std::numeric_limits<int>::max(), n, tr("A block id")))
                return false;
            s.blockUnit = n;
        }
        if (o.contains("logIndex")) {
            if (!integer(o.value("logIndex"), 0, std::numeric_limits<int>::max(), n, tr("A log index")))
                return false;
            s.logIndex = n;
        }
        QString str;
        if (o.contains("blockSource")) {
            if (!optionalString(o, "blockSource", kMaxBodyChars, str)) return false;
            s.blockSource = str;
        }
        if (o.contains("blockPlot")) {
            if (!optionalString(o, "blockPlot", kMaxBodyChars, str)) return false;
            s.blockPlot = str;
        }
        if (!optionalBool(o, "blockFrame", s.blockFrame) || !optionalString(o, "link", 8192, s.link) ||
            !optionalString(o, "font", 256, s.fontFamily) || !optionalBool(o, "bold", s.bold) ||
            !optionalBool(o, "italic", s.italic) || !optionalBool(o, "underline", s.underline) ||
            !optionalBool(o, "strike", s.strikethrough) || !optionalString(o, "color", 16, s.color))
            return false;
        if (o.contains("size")) {
            const QJsonValue v = o.value("size");
            if (!v.isDouble() || !(v.toDouble() > 0 && v.toDouble() <= 1000))
                return fail(tr("A font size is out of range."));
            s.fontSize = v.toDouble();
        }
        if (o.contains("baseline")) {
            const QJsonValue v = o.value("baseline");
            if (!v.isDouble() || !(std::abs(v.toDouble()) <= 1000))
                return fail(tr("A baseline offset is out of range."));
            s.baselineOffset = v.toDouble();
        }
        if (o.contains("align")) {
            if (!integer(o.value("align"), 0, int(ConsoleAlign::Justified), n, tr("An alignment")))
                return false;
            s.align = ConsoleAlign(n);
        }
        return true;
    }
    bool vars(const QJsonValue& value, ScriptVars& out) {
        if (value.isUndefined()) return true;
        if (!value.isObject()) return fail(tr("The variables are damaged."));
        const QJsonObject o = value.toObject();
        if (o.size() > kMaxNames) return fail(tr("The document has too many variables."));
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key().size() > kMaxNameChars || !ScriptEvaluator::isName(it.key()))
                return fail(tr("A variable name is not valid."));
            double v = 0;
            if (it.value().isDouble())
                v = it.value().toDouble();
            else if (it.value() == QJsonValue("inf"))
                v = std::numeric_limits<double>::infinity();
            else if (it.value() == QJsonValue("-inf"))
                v = -std::numeric_limits<double>::infinity();
            else if (it.value() == QJsonValue("nan"))
                v = std::numeric_limits<double>::quiet_NaN();
            else
                return fail(tr("The value of variable \"%1\" is not a number.").arg(it.key()));
            out.insert(it.key(), v);
        }
        return true;
    }
    bool funcs(const QJsonValue& value, ScriptFunctions& out) {
        if (value.isUndefined()) return true;
        if (!value.isObject()) return fail(tr("The functions are damaged."));
        const QJsonObject o = value.toObject();
        if (o.size() > kMaxNames) return fail(tr("The document has too many functions."));
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key().size() > kMaxNameChars || !ScriptEvaluator::isName(it.key()))
                return fail(tr("A function name is not valid."));
            if (!it.value().isString() || it.value().toString().size() > kMaxBodyChars)
                return fail(tr("The body of function \"%1\" is damaged.").arg(it.key()));
            out.insert(it.key(), it.value().toString());
        }
        return true;
    }
    bool frames(const QJsonValue& value, QMap<qint64, ConsoleText>& out) {
        if (value.isUndefined()) return true;
        if (!value.isArray()) return fail(tr("The hidden frames are damaged."));
        const QJsonArray a = value.toArray();
        if (a.size() > kMaxFrames) return fail(tr("The document has too many hidden frames."));
        for (const QJsonValue& fv : a) {
            if (!fv.isObject()) return fail(tr("The hidden frames are damaged."));
            const QJsonObject fo = fv.toObject();
            if (!onlyKeys(fo, {"id", "text"}, tr("a hidden frame"))) return false;
            qint64 id = 0;
            ConsoleText t;
            if (!integer(fo.value("id"), 1, std::numeric_limits<int>::max(), id, tr("A block id")))
                return false;
            if (!text(fo.value("text"), t)) return false;
            out.insert(id, std::move(t));
        }
        return true;
    }
};

Result<bool> checkTop(const QJsonObject& top) {
    if (top.value("format") != QJsonValue(kFormatName)) return Error{tr("This is not a MAT LAB document")};
    const QJsonValue version = top.value("version");
    if (!version.isDouble() || version.toDouble() < 1) return Error{tr("The document's version is damaged.")};
    if (version.toDouble() > kFormatVersion)
        return Error{tr("The document was made by a newer version of Tovrika.")};
    return true;
}

Result<QJsonObject> parseTop(const QByteArray& bytes) {
    if (bytes.size() > kMaxFileBytes) return Error{tr("The file is too large to be a MAT LAB document.")};
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return Error{tr("This is not a MAT LAB document")};
    const QJsonObject top = json.object();
    if (auto checked = checkTop(top); !checked) return checked.error();
    return top;
}

} // namespace

namespace json {

QJsonObject document(const ConsoleDocument& doc) {
    return QJsonObject{{"format", kFormatName},      {"version", kFormatVersion},
                       {"log", textObject(doc.log)}, {"vars", vars(doc.vars)},
                       {"funcs", funcs(doc.funcs)},  {"hiddenFrames", framesArray(doc.hiddenFrames)}};
}

Result<ConsoleDocument> document(const QJsonObject& top, bool needsLog) {
    if (auto checked = checkTop(top); !checked) return checked.error();
    Reader r;
    ConsoleDocument doc;
    if (!r.onlyKeys(top, {"format", "version", "log", "vars", "funcs", "hiddenFrames"}, tr("the document")) ||
        !r.text(top.value("log"), doc.log) || !r.vars(top.value("vars"), doc.vars) ||
        !r.funcs(top.value("funcs"), doc.funcs) || !r.frames(top.value("hiddenFrames"), doc.hiddenFrames))
        return Error{r.error};
    if (needsLog && doc.log.isEmpty()) return Error{tr("This is not a MAT LAB document")};
    return doc;
}

QJsonObject text(const ConsoleText& text) {
    return textObject(text);
}

Result<ConsoleText> text(const QJsonValue& value) {
    Reader r;
    ConsoleText out;
    if (!r.text(value, out)) return Error{r.error};
    return out;
}

QJsonObject vars(const ScriptVars& vars) {
    QJsonObject out;
    for (auto it = vars.begin(); it != vars.end(); ++it)
        out[it.key()] = numberValue(it.value());
    return out;
}

Result<ScriptVars> vars(const QJsonValue& value) {
    Reader r;
    ScriptVars out;
    if (!r.vars(value, out)) return Error{r.error};
    return out;
}

QJsonObject funcs(const ScriptFunctions& funcs) {
    QJsonObject out;
    for (auto it = funcs.begin(); it != funcs.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

Result<ScriptFunctions> funcs(const QJsonValue& value) {
    Reader r;
    ScriptFunctions out;
    if (!r.funcs(value, out)) return Error{r.error};
    return out;
}

QJsonArray frames(const QMap<qint64, ConsoleText>& frames) {
    return framesArray(frames);
}

Result<QMap<qint64, ConsoleText>> frames(const QJsonValue& value) {
    Reader r;
    QMap<qint64, ConsoleText> out;
    if (!r.frames(value, out)) return Error{r.error};
    return out;
}

} // namespace json

QByteArray encode(const ConsoleDocument& doc) {
    return QJsonDocument(json::document(doc)).toJson(QJsonDocument::Compact);
}

Result<ConsoleDocument> decode(const QByteArray& bytes) {
    auto top = parseTop(bytes);
    if (!top) return top.error();
    return json::document(*top);
}

QByteArray encodeFrames(const QMap<qint64, ConsoleText>& frames) {
    const QJsonObject top{
        {"format", kFormatName}, {"version", kFormatVersion}, {"hiddenFrames", framesArray(frames)}};
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

Result<QMap<qint64, ConsoleText>> decodeFrames(const QByteArray& bytes) {
    auto top = parseTop(bytes);
    if (!top) return top.error();
    Reader r;
    QMap<qint64, ConsoleText> frames;
    if (!r.onlyKeys(*top, {"format", "version", "hiddenFrames"}, tr("the hidden frames")) ||
        !r.frames(top->value("hiddenFrames"), frames))
        return Error{r.error};
    return frames;
}

Result<ConsoleDocument> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{tr("The file cannot be read: %1").arg(file.errorString())};
    // One byte over the limit is enough to know the file is too large.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Error{tr("The file cannot be read: %1").arg(file.errorString())};
    return decode(bytes);
}

Result<bool> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{tr("The file cannot be written: %1").arg(file.errorString())};
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Error{tr("The file cannot be written: %1").arg(why)};
    }
    if (!file.commit()) return Error{tr("The file cannot be written: %1").arg(file.errorString())};
    return true;
}

QString markdownSnapshot(const ConsoleText& log, const ScriptVars& vars, const ScriptFunctions& funcs,
                         const QDateTime& when) {
    auto isBreak = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
    };
    QString body = log.text;
    while (!body.isEmpty() && isBreak(body.front()))
        body.remove(0, 1);
    while (!body.isEmpty() && isBreak(body.back()))
        body.chop(1);
    // A fence longer than any run of backquotes in the text, so the text cannot close it.
    int longest = 0, run = 0;
    for (QChar c : body) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const QString fence(std::max(3, longest + 1), u'`');

    QString out = QStringLiteral("# ") + tr("MAT LAB session") + QStringLiteral("\n\n");
    out += u'_' + when.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("_\n\n");
    out += fence + u'\n' + body + u'\n' + fence + u'\n';
    QStringList varLines;
    for (auto it = vars.begin(); it != vars.end(); ++it) {
        if (it.key() == QLatin1String("pi") || it.key() == QLatin1String("e")) continue;
        varLines << QStringLiteral("- `%1` = `%2`").arg(it.key(), formatNumber(it.value()));
    }
    if (!varLines.isEmpty())
        out +=
            QStringLiteral("\n## ") + tr("Variables") + QStringLiteral("\n\n") + varLines.join(u'\n') + u'\n';
    QStringList funcLines;
    for (auto it = funcs.begin(); it != funcs.end(); ++it)
        funcLines << QStringLiteral("- `%1(x)` = `%2`").arg(it.key(), it.value());
    if (!funcLines.isEmpty())
        out += QStringLiteral("\n## ") + tr("Functions") + QStringLiteral("\n\n") + funcLines.join(u'\n') +
               u'\n';
    return out;
}

QString defaultFileName(const QDateTime& when) {
    return QStringLiteral("matlab-session-") + when.toString(QStringLiteral("yyyy-MM-dd-HHmm")) +
           QStringLiteral(".nml");
}

namespace {

// The expression to plot, or nothing when it does not compile as a function of x.
std::optional<QString> plottable(QString expression, const ScriptEvaluator& evaluator) {
    expression = ScriptEvaluator::trimHorizontal(expression);
    if (evaluator.functions.contains(expression)) expression = evaluator.expandForPlot(expression, 0);
    if (expression.isEmpty()) return std::nullopt;
    QString compact = expression.toLower();
    compact.remove(u' ');
    if (compact.isEmpty() || !FunctionCompiler::compileText(compact)) return std::nullopt;
    return expression;
}

} // namespace

QList<PlotLink> findPlotLinks(const QString& text, const ScriptEvaluator& evaluator) {
    QList<PlotLink> links;
    auto overlaps = [&](qsizetype start, qsizetype end) {
        for (const PlotLink& l : links)
            if (start < l.start + l.length && l.start < end) return true;
        return false;
    };
    auto add = [&](qsizetype start, qsizetype end, const QString& captured) {
        if (overlaps(start, end)) return;
        if (const auto expression = plottable(captured, evaluator))
            links.append({start, end - start, *expression, consoleplots::plotLink(*expression)});
    };
    // "↗ name(expr)": the argument of the line's first call, up to its matching parenthesis.
    for (qsizetype arrow = text.indexOf(QChar(0x2197)); arrow >= 0;
         arrow = text.indexOf(QChar(0x2197), arrow + 1)) {
        qsizetype lineEnd = text.indexOf(u'\n', arrow);
        if (lineEnd < 0) lineEnd = text.size();
        const qsizetype open = text.indexOf(u'(', arrow);
        if (open < 0 || open >= lineEnd) continue;
        int depth = 0;
        for (qsizetype i = open; i < lineEnd; ++i) {
            if (text[i] == u'(')
                ++depth;
            else if (text[i] == u')' && --depth == 0) {
                add(arrow, i + 1, text.mid(open + 1, i - open - 1));
                break;
            }
        }
    }
    static const QRegularExpression labelled(QStringLiteral("▸[^\\n]*:\\s*([^\\n]+)"));
    for (auto it = labelled.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(m.capturedStart(0), m.capturedEnd(0), m.captured(1));
    }
    std::sort(links.begin(), links.end(),
              [](const PlotLink& a, const PlotLink& b) { return a.start < b.start; });
    return links;
}

void reattachPlotLinks(ConsoleText& doc, const ScriptEvaluator& evaluator) {
    const QList<PlotLink> links = findPlotLinks(doc.text, evaluator);
    if (links.isEmpty()) return;
    // Cut the runs at the link edges, fill the gaps, then style what lies inside a link.
    QList<qsizetype> cuts{0, doc.text.size()};
    for (const PlotLink& l : links)
        cuts << l.start << l.start + l.length;
    for (const ConsoleSpan& s : doc.spans)
        cuts << s.start << s.start + s.length;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QList<ConsoleSpan> pieces;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        const qsizetype a = cuts[i], b = cuts[i + 1];
        ConsoleSpan piece;
        bool covered = false;
        for (const ConsoleSpan& s : doc.spans)
            if (s.start <= a && b <= s.start + s.length) {
                piece = s;
                covered = true;
            }
        const PlotLink* link = nullptr;
        for (const PlotLink& l : links)
            if (l.start <= a && b <= l.start + l.length) link = &l;
        if (!covered && !link) continue;
        piece.start = a;
        piece.length = b - a;
        if (link) {
            piece.link = link->url;
            piece.fontFamily = QStringLiteral("monospace");
            piece.fontSize = 12;
            piece.bold = true;
            piece.underline = true;
            piece.color = QStringLiteral("#30b0c7");
        }
        pieces.append(piece);
    }
    doc.spans = pieces;
}

} // namespace tovrika::consoledoc
