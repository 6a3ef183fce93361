#include "calculator/console/FormulaBlocks.h"
#include "calculator/typeset/MathRenderer.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextCursor>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tovrika {

using namespace consolerich;

namespace {

// Formula sizes are in points; the document shows 96 logical pixels per inch.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

locale_t cLocale() {
    // Immutable, made once per process.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Drawn images by what they show: a recompute draws the same formulas again, so it takes them
// from here. Bounded: emptied when full. (A PNG is made only when a save asks for one.)
struct DrawnImage {
    QImage image;
    QByteArray png;
};
QHash<QString, DrawnImage>& drawnImages() {
    // Shared by every window's document; forgetDrawnImages() empties it.
    static QHash<QString, DrawnImage> cache;
    return cache;
}
constexpr qsizetype kMaxDrawnImages = 3000;

template <typename Draw> DrawnImage drawnImage(const QString& key, Draw draw) {
    auto& cache = drawnImages();
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    DrawnImage drawn{draw(), {}};
    if (cache.size() >= kMaxDrawnImages) cache.clear();
    cache.insert(key, drawn);
    return drawn;
}

} // namespace

QFont consoleMonoFont(double points) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(points);
    f.setWeight(QFont::Normal);
    return f;
}

QFont consoleTextFont(double points) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSizeF(points);
    return f;
}

const ConsolePlotImages& ConsolePlotImages::none() {
    static const ConsolePlotImages empty; // immutable and empty: nothing to own or reset
    return empty;
}

namespace formulablock {

bool isPlainCommand(const QString& word) {
    static const QStringList words{QStringLiteral("plot"),  QStringLiteral("vars"), QStringLiteral("who"),
                                   QStringLiteral("clear"), QStringLiteral("help"), QStringLiteral("cls")};
    return words.contains(word);
}

namespace {
struct FormulaText {
    std::optional<QString> text;
    bool plot = false; // "y = " and the plotted expression
};

FormulaText readFormulaText(const QString& command) {
    QString text = ScriptEvaluator::trimHorizontal(command);
    if (const auto arg = ScriptEvaluator::latexArg(text)) text = *arg;
    qsizetype n = 0;
    while (n < text.size() && text[n].isLetter())
        ++n;
    const QString word = text.left(n).toLower();
    if (word == QLatin1String("plot") && text.endsWith(u')') && text.contains(u'(')) {
        const qsizetype open = text.indexOf(u'(');
        const QString inner = ScriptEvaluator::trimHorizontal(text.mid(open + 1, text.size() - 1 - open - 1));
        if (inner.isEmpty()) return {};
        return {QStringLiteral("y = ") + inner, true};
    }
    if (isPlainCommand(word)) return {};
    return {text};
}

// A lone number or name is its own value: it gets no formula of its own.
bool formulaWorthShowing(const LatexWriter::NodePtr& tree) {
    return tree && tree->kind != LatexWriter::Node::Kind::Num && tree->kind != LatexWriter::Node::Kind::Ident;
}
} // namespace

std::optional<QString> number(const QString& text) {
    const QString trimmed = ScriptEvaluator::trimHorizontal(text);
    if (trimmed.isEmpty()) return std::nullopt;
    QString copy = trimmed;
    copy.replace(u',', u'.').replace(QChar(0x2212), u'-');
    const QByteArray bytes = copy.toUtf8();
    char* end = nullptr;
    strtod_l(bytes.constData(), &end, cLocale());
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return trimmed;
}

LatexWriter::NodePtr valueTree(const QString& value) {
    static const QRegularExpression exponentForm(
        QStringLiteral("^([-\\x{2212}]?)([0-9]+(?:[.,][0-9]+)?)[eE]([-+]?)([0-9]+)$"));
    const auto m = exponentForm.match(ScriptEvaluator::trimHorizontal(value));
    if (!m.hasMatch()) return LatexWriter::parse(value);
    QString digits = m.captured(4);
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    LatexWriter::NodePtr exponent = LatexWriter::Node::num(digits);
    if (m.captured(3) == QLatin1String("-")) exponent = LatexWriter::Node::neg(exponent);
    auto power = LatexWriter::Node::binary(u'^', LatexWriter::Node::num(QStringLiteral("10")), exponent);
    // A mantissa of exactly 1 is left out: 1e+21 is 10^21.
    const bool one = m.captured(2) == QLatin1String("1");
    auto product =
        one ? power : LatexWriter::Node::binary(u'*', LatexWriter::Node::num(m.captured(2)), power);
    return m.captured(1).isEmpty() ? product : LatexWriter::Node::neg(product);
}

namespace {
// The complex evaluator reads "4i" as one number; it is typeset as the product 4·i.
LatexWriter::NodePtr imaginaryAsProducts(const LatexWriter::Node& node) {
    using Node = LatexWriter::Node;
    using Kind = Node::Kind;
    const auto children = [&node] {
        std::vector<LatexWriter::NodePtr> out;
        for (const Node* child : node.children)
            out.push_back(imaginaryAsProducts(*child));
        return out;
    };
    switch (node.kind) {
    case Kind::Num:
        if (node.text.size() > 1 && (node.text.endsWith(u'i') || node.text.endsWith(u'j')))
            return Node::binary(u'*', Node::num(node.text.chopped(1)), Node::ident(node.text.right(1)),
                                node.range);
        return node.share();
    case Kind::Call:
        return Node::call(node.text, children(), node.range);
    case Kind::Neg:
        return Node::neg(children().front(), node.range);
    case Kind::Binary: {
        const auto operands = children();
        return Node::binary(node.op, operands[0], operands[1], node.range);
    }
    case Kind::Ident:
    case Kind::Matrix:
    case Kind::Not:
        break;
    }
    return node.share();
}
} // namespace

CommandFormula commandFormula(const QString& command, const ScriptResult& result) {
    const auto [text, plot] = readFormulaText(command);
    // Only a plot the interpreter draws shows as "y = …" (not "plot3d(…)" and the like).
    if (!text || !result.tree || plot != result.plot.has_value()) return {};
    const LatexWriter::NodePtr tree =
        result.kind == ScriptResult::Kind::Complex ? imaginaryAsProducts(*result.tree) : result.tree;
    if (!formulaWorthShowing(tree)) return {};
    const auto value = result.failed() ? std::nullopt : shownValue(result);
    if (!value) {
        // A definition answers with itself, a LaTeX line with the markup of its formula, a plot
        // with its picture.
        const bool itself = result.kind == ScriptResult::Kind::Function ||
                            result.kind == ScriptResult::Kind::Nothing ||
                            (result.kind == ScriptResult::Kind::Text &&
                             ScriptEvaluator::latexArg(ScriptEvaluator::trimHorizontal(command)));
        return {tree, itself};
    }
    // A command that ends in its value ("a = 5") shows it once.
    const QStringList pieces = text->split(u'=', Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? *text : ScriptEvaluator::trimHorizontal(pieces.last());
    if (last == *value) return {tree, true};
    const auto valueFormula = valueTree(*value);
    if (!valueFormula) return {};
    return {LatexWriter::Node::binary(u'=', tree, valueFormula), true};
}

LatexWriter::NodePtr resultFormula(const QString& command, const ScriptResult& result) {
    return commandFormula(command, result).tree;
}

LatexWriter::NodePtr answerFormula(const ScriptResult& result, const QString& text) {
    if (result.kind == ScriptResult::Kind::Number) {
        if (const auto value = shownValue(result)) return valueTree(*value);
    }
    // Other answers exist only as their text: a built-in's, a complex number's.
    return number(text) ? valueTree(text) : LatexWriter::parse(text);
}

QImage formulaImage(const LatexWriter::Node& tree, const ConsoleLook& look) {
    MathRenderer::Style style;
    style.size = 14;
    style.color = look.label();
    const MathRenderer::Laid laid = MathRenderer::layout(tree, style);
    const double w = std::ceil(laid.box.width) + 20;
    const double h = std::ceil(laid.box.height()) + 20;
    if (!(w > 1 && h > 1 && w < 4000 && h < 2000)) return {};
    QImage image = MathRenderer::render(laid.box, imageScale() * kPixelsPerPoint, 10);
    if (!image.isNull()) image.setDevicePixelRatio(imageScale());
    return image;
}

QImage framedCommandImage(const QString& command, const ConsoleLook& look, std::optional<SourceRange> mark) {
    QFont font = consoleMonoFont(12);
    const QFontMetricsF metrics(font, &MathRenderer::metricsDevice());
    const double w = metrics.horizontalAdvance(command);
    const double h = metrics.height();
    const double W = std::ceil(w) + 24;
    const double H = std::ceil(h) + 14;
    if (!(W < 4000 && H < 400)) return {};
    const double scale = imageScale() * kPixelsPerPoint;
    QImage image(QSize(int(std::ceil(W * scale)), int(std::ceil(H * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // 72 dots per inch: a point of the font is a unit of the painter.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 8, 8);
    QColor fill = look.label();
    fill.setAlphaF(0.06);
    painter.fillPath(frame, fill);
    painter.setPen(QPen(look.separator(), 1));
    painter.drawPath(frame);
    painter.setFont(font);
    painter.setPen(look.label());
    painter.drawText(QPointF(12, 7 + metrics.ascent()), command);
    if (mark && mark->begin >= 0 && mark->begin <= mark->end && mark->end <= command.size()) {
        // An empty range is the end of the line: mark the width of one character there.
        const double x0 = 12 + metrics.horizontalAdvance(command.left(mark->begin));
        const double x1 = mark->end > mark->begin ? 12 + metrics.horizontalAdvance(command.left(mark->end))
                                                  : x0 + metrics.horizontalAdvance(u' ');
        const double y = 7 + metrics.ascent() + metrics.descent() * 0.6;
        painter.setPen(QPen(look.red(), 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
    painter.end();
    image.setDevicePixelRatio(imageScale());
    return image;
}

QList<TextPiece> markedCommandText(const QString& command, const QTextCharFormat& format,
                                   std::optional<SourceRange> mark, const QColor& red) {
    if (!mark || mark->begin < 0 || mark->begin > mark->end || mark->end > command.size() ||
        command.isEmpty())
        return {{command, format}};
    qsizetype begin = mark->begin;
    qsizetype end = mark->end;
    if (begin == end) {
        // Text has no room after its last character: the mark moves onto it.
        if (begin == command.size()) begin -= command[begin - 1].isLowSurrogate() && begin >= 2 ? 2 : 1;
        end = begin + (command[begin].isHighSurrogate() && begin + 1 < command.size() ? 2 : 1);
    }
    QTextCharFormat marked = format;
    marked.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    marked.setUnderlineColor(red);
    QList<TextPiece> pieces;
    if (begin > 0) pieces.append({command.left(begin), format});
    pieces.append({command.mid(begin, end - begin), marked});
    if (end < command.size()) pieces.append({command.mid(end), format});
    return pieces;
}

namespace {
// `shows`: the tree's debugText(), made once for both keys of a formula line.
DrawnImage cachedFormulaImage(const LatexWriter::Node& tree, const QString& shows, const ConsoleLook& look) {
    return drawnImage(QStringLiteral("formula\x1f%1\x1f%2\x1f").arg(look.light).arg(imageScale()) + shows,
                      [&] { return formulaImage(tree, look); });
}

Drawing formulaDrawingShowing(const LatexWriter::NodePtr& tree, const QString& shows) {
    return {QStringLiteral("formula\x1f%1\x1f").arg(imageScale()) + shows,
            [tree, shows](bool light) { return cachedFormulaImage(*tree, shows, ConsoleLook{light}).image; }};
}
} // namespace

namespace {
QString markKey(std::optional<SourceRange> mark) {
    return mark ? QStringLiteral("%1-%2\x1f").arg(mark->begin).arg(mark->end) : QString();
}
} // namespace

Drawing commandDrawing(const QString& command, std::optional<SourceRange> mark) {
    const QString what = markKey(mark) + command;
    return {QStringLiteral("frame\x1f%1\x1f").arg(imageScale()) + what, [command, mark, what](bool light) {
                return drawnImage(QStringLiteral("frame\x1f%1\x1f%2\x1f").arg(light).arg(imageScale()) + what,
                                  [&] { return framedCommandImage(command, ConsoleLook{light}, mark); })
                    .image;
            }};
}

Drawing formulaDrawing(const LatexWriter::NodePtr& tree) {
    if (!tree) return {};
    return formulaDrawingShowing(tree, tree->debugText());
}

Drawing plotDrawing(const QString& expression, const ConsolePlotImages& plots) {
    return {
        QStringLiteral("plot\x1f%1\x1f").arg(imageScale()) + expression, [expression, &plots](bool light) {
            const auto fn = FunctionCompiler::compileText(expression);
            return fn && plots.plotImage ? plots.plotImage(*fn, expression, ConsoleLook{light}) : QImage();
        }};
}

QTextImageFormat lineImageFormat(QTextDocument& doc, const QImage& image, const QByteArray& png,
                                 const QString& drawingKey, const std::function<QImage(bool light)>& draw,
                                 bool light) {
    if (auto* console = dynamic_cast<ConsoleTextDocument*>(&doc); console && draw && !drawingKey.isEmpty())
        return console->drawnImageFormat(drawingKey, image, light, draw);
    return imageFormat(doc, image, png);
}

// The typeset formula as a line of the block; false when it draws nothing.
bool appendFormulaLine(Block& block, const LatexWriter::NodePtr& tree, const ConsoleLook& look) {
    const QString shows = tree->debugText();
    const DrawnImage drawn = cachedFormulaImage(*tree, shows, look);
    if (drawn.image.isNull()) return false;
    const Drawing drawing = formulaDrawingShowing(tree, shows);
    block.lines.append(
        Line{drawn.image, drawn.png, {}, {}, false, std::nullopt, 0, drawing.key, drawing.draw, look.light});
    block.lines.last().formula = tree;
    return true;
}

QString commandTooLongText(qsizetype chars) {
    return QStringLiteral("⚠︎ ") + QCoreApplication::translate("ConsolePanel",
                                                                   "The line has %1 characters; the console "
                                                                   "runs lines of at most %2. It was not run")
                                           .arg(chars)
                                           .arg(kMaxCommandChars);
}

QString commandHead(const QString& command) {
    return command.size() > 80 ? command.left(79) + QStringLiteral("…") : command;
}

Block makeBlock(const QString& command, qint64 id, Qt::Alignment align, ScriptEvaluator& evaluator,
                const ConsoleLook& look, const ConsolePlotImages& plots) {
    Block block;
    block.id = id;
    block.source = command;
    block.align = align;
    if (command.size() > kMaxCommandChars) {
        block.lines.append(Line{{}, {}, commandHead(command), look.label(), false, std::nullopt, 12, {}, {}});
        block.lines.append(
            Line{{}, {}, commandTooLongText(command.size()), look.red(), false, std::nullopt, 0, {}, {}});
        return block;
    }
    const ScriptResult answer = evaluator.interpret(command);
    const QString result = resultText(answer);
    const bool error = answer.failed();
    Line commandLine;
    commandLine.spacingBefore = 12;
    const auto mark = error ? answer.errorRange : std::nullopt;
    const DrawnImage frame = drawnImage(
        QStringLiteral("frame\x1f%1\x1f%2\x1f").arg(look.light).arg(imageScale()) + markKey(mark) + command,
        [&] { return framedCommandImage(command, look, mark); });
    commandLine.image = frame.image;
    commandLine.png = frame.png;
    if (!commandLine.image.isNull()) {
        commandLine.frame = true;
        const Drawing drawing = commandDrawing(command, mark);
        commandLine.drawingKey = drawing.key;
        commandLine.draw = drawing.draw;
        commandLine.drawnLight = look.light;
    } else {
        commandLine.text = command;
        commandLine.color = look.label();
        commandLine.drawnLight = look.light;
        commandLine.mark = mark;
    }
    block.lines.append(commandLine);

    // Every block shows its answer: at the end of the formula, else typeset on its own, else
    // as the result text.
    const CommandFormula formula = commandFormula(command, answer);
    bool formulaAdded = formula.tree && appendFormulaLine(block, formula.tree, look);
    bool answerShown = formulaAdded && formula.showsAnswer;
    if (!formulaAdded && !result.isEmpty() && !error && !result.contains(u'\n')) {
        if (const auto tree = answerFormula(answer, result))
            answerShown = formulaAdded = appendFormulaLine(block, tree, look);
    }
    consoleplots::SpecialPlot special;
    if (plots.specialPlotImage) special = plots.specialPlotImage(command, evaluator, look);
    const bool specialImage = special.image && !special.image->isNull();
    // The interpreter does not know the special plot commands: its error for one that draws (or
    // explains why it cannot) would only contradict the picture below it.
    const bool specialCommand = specialImage || !special.message.isEmpty();
    if (!result.isEmpty() && (!answerShown || error) && !(error && specialCommand))
        block.lines.append(
            Line{{}, {}, result, error ? look.red() : look.label(), false, std::nullopt, 0, {}, {}});
    if (specialImage)
        block.lines.append(Line{*special.image, {}, {}, {}, false, std::nullopt, 0, {}, {}});
    else if (!special.message.isEmpty())
        block.lines.append(Line{{}, {}, special.message, look.red(), false, std::nullopt, 0, {}, {}});
    if (answer.plot && answer.plot->function && plots.plotImage) {
        const QString& expression = answer.plot->expression;
        const QImage image = plots.plotImage(*answer.plot->function, expression, look);
        if (!image.isNull()) {
            const Drawing drawing = plotDrawing(expression, plots);
            block.lines.append(
                Line{image, {}, {}, {}, false, expression, 0, drawing.key, drawing.draw, look.light});
        }
    }
    return block;
}

void forgetDrawnImages() {
    drawnImages().clear();
}

int blockLength(const Block& block, bool finalLineFeed) {
    int n = 0;
    for (const Line& line : block.lines)
        n += (line.image.isNull() ? int(line.text.size()) : 1) + 1;
    return finalLineFeed ? n : n - 1;
}

void writeBlock(QTextCursor& cursor, const Block& block, bool finalLineFeed) {
    QTextDocument& doc = *cursor.document();
    const QTextBlockFormat tail = cursor.blockFormat();
    auto marked = [&](QTextCharFormat f, const Line& line) {
        f.setProperty(BlockUnit, block.id);
        f.setProperty(BlockSource, block.source);
        if (line.frame) f.setProperty(BlockFrame, true);
        if (line.plot) f.setProperty(BlockPlot, *line.plot);
        return f;
    };
    for (qsizetype k = 0; k < block.lines.size(); ++k) {
        const Line& line = block.lines[k];
        const bool last = k == block.lines.size() - 1;
        QTextBlockFormat paragraph;
        paragraph.setAlignment(block.align);
        if (line.spacingBefore > 0) paragraph.setTopMargin(line.spacingBefore);
        cursor.setBlockFormat(paragraph);
        if (!line.image.isNull()) {
            QTextImageFormat f =
                lineImageFormat(doc, line.image, line.png, line.drawingKey, line.draw, line.drawnLight);
            f.merge(marked(QTextCharFormat(), line));
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
        } else {
            QTextCharFormat f;
            f.setFont(consoleMonoFont(12));
            f.setForeground(line.color);
            for (const TextPiece& piece :
                 markedCommandText(line.text, marked(f, line), line.mark, ConsoleLook{line.drawnLight}.red()))
                cursor.insertText(piece.text, piece.format);
        }
        if (last && !finalLineFeed) break;
        QTextCharFormat separator;
        separator.setFont(consoleMonoFont(12));
        if (!last)
            separator = marked(separator, line);
        else if (line.frame)
            separator.setProperty(BlockFrame, true);
        if (last && line.plot) separator.setProperty(BlockPlot, *line.plot);
        cursor.insertBlock(last ? tail : paragraph, separator);
    }
}

} // namespace formulablock
} // namespace tovrika
