#pragma once
// Formula blocks: one command line run through the interpreter and shown as a framed command, its
// typeset formula with the value, the result text where needed and plot images, all marked with
// the block's id and command so the console can find, re-make, edit and delete it.
#include "calculator/console/ConsolePlots.h"
#include "calculator/console/ConsoleRichText.h"
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/expression/LatexWriter.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <functional>
#include <optional>

class QTextCursor;

namespace tovrika {

// The colours of the appearance the images are drawn in.
struct ConsoleLook {
    bool light = true;
    QColor label() const { return light ? QColor(0, 0, 0, 217) : QColor(255, 255, 255, 217); }
    QColor secondary() const { return light ? QColor(0, 0, 0, 128) : QColor(255, 255, 255, 140); }
    QColor red() const { return light ? QColor(255, 59, 48) : QColor(255, 69, 58); }
    QColor teal() const { return light ? QColor(48, 176, 199) : QColor(64, 200, 224); }
    QColor separator() const { return light ? QColor(0, 0, 0, 26) : QColor(255, 255, 255, 26); }
};

// The console's text fonts.
QFont consoleMonoFont(double points = 12);
QFont consoleTextFont(double points = 13);

// Where the plot images come from, handed to each workspace. Without them, commands that plot get
// no image.
struct ConsolePlotImages {
    // The image of a compiled function of x with its (unexpanded) expression, or a null image.
    std::function<QImage(const CompiledFunction& fn, const QString& expression, const ConsoleLook& look)>
        plotImage;
    // The image some commands (distributions and the like) draw of themselves, or none; a message
    // when the command is one of them but cannot be drawn.
    std::function<consoleplots::SpecialPlot(const QString& command, ScriptEvaluator& evaluator,
                                            const ConsoleLook& look)>
        specialPlotImage;

    // No plots at all: the workspace of a test or benchmark that draws none.
    static const ConsolePlotImages& none();
};

namespace formulablock {

// The six command words that get no formula.
bool isPlainCommand(const QString& word);
std::optional<QString> number(const QString& text);

// The tree of a formula whose value was printed by the interpreter: a value in exponent form
// ("1e+21") becomes a mantissa times a power of ten instead of the letter e.
LatexWriter::NodePtr valueTree(const QString& value);
// The formula a command shows: the tree the interpreter evaluated, and the value it printed when
// the command does not end in it. Null for a plain command, a lone number or name, or no tree.
LatexWriter::NodePtr resultFormula(const QString& command, const ScriptResult& result);
// The same, and whether it shows the answer as well: its value at the end, or a definition or
// LaTeX line, whose answer is the formula itself. An answer without a value (a matrix, a complex
// number, an infinity, a built-in's text) is not in the formula: the block shows it below.
struct CommandFormula {
    LatexWriter::NodePtr tree;
    bool showsAnswer = false;
};
CommandFormula commandFormula(const QString& command, const ScriptResult& result);
// The formula of the answer itself (`text`, as printed), for a command that shows none.
LatexWriter::NodePtr answerFormula(const ScriptResult& result, const QString& text);

QImage formulaImage(const LatexWriter::Node& tree, const ConsoleLook& look);
// `mark`: code units of the command underlined in red, where the interpreter stopped reading.
QImage framedCommandImage(const QString& command, const ConsoleLook& look,
                          std::optional<SourceRange> mark = std::nullopt);

// A command too wide for its image, as text: the pieces to insert one after another, the range
// `mark` underlined in `red` as the image underlines it. An empty range marks one character: the
// one it stands before, or the last one at the end of the line.
struct TextPiece {
    QString text;
    QTextCharFormat format;
};
QList<TextPiece> markedCommandText(const QString& command, const QTextCharFormat& format,
                                   std::optional<SourceRange> mark, const QColor& red);

// One line of a block: an image or a text, and the line feed after it.
struct Line {
    QImage image;   // null for a text line
    QByteArray png; // the image's PNG when already known
    QString text;
    QColor color;
    bool frame = false;
    std::optional<QString> plot;
    double spacingBefore = 0;
    // How to draw the image in either look, and what it shows: a console document draws it
    // again for another look when it is shown.
    QString drawingKey;
    std::function<QImage(bool light)> draw;
    bool drawnLight = true;                         // the look `image` (or the text) is drawn in
    std::optional<SourceRange> mark = std::nullopt; // a text command's parse error, underlined in red
    LatexWriter::NodePtr formula = nullptr;         // the formula a typeset line shows
};

struct Block {
    qint64 id = 0;
    QString source; // the command as given
    Qt::Alignment align = Qt::AlignHCenter;
    QList<Line> lines;
};

// The longest command the console runs: a longer one (a paste or a script may bring megabytes)
// would take the interpreter and the typesetter more memory than any machine has, and a formula
// deeper than a few thousand levels ("1+1+…") overflows the typesetter's stack.
inline constexpr qsizetype kMaxCommandChars = 4096;
// The red line that refuses a longer command.
QString commandTooLongText(qsizetype chars);
// Its first characters, for showing it.
QString commandHead(const QString& command);

// Runs the command and builds its lines; a command longer than kMaxCommandChars is not run.
Block makeBlock(const QString& command, qint64 id, Qt::Alignment align, ScriptEvaluator& evaluator,
                const ConsoleLook& look, const ConsolePlotImages& plots = ConsolePlotImages::none());
// Writes the block at the cursor; without the final line feed when finalLineFeed is false (the
// line feed already in the document then ends the block).
void writeBlock(QTextCursor& cursor, const Block& block, bool finalLineFeed = true);
// Drawn formula and command images are kept for the next recompute; this forgets them.
void forgetDrawnImages();

// The drawings of a log entry's framed command, of a formula (with its appended value) and of a
// plot, each in either look, with the key of what it shows.
struct Drawing {
    QString key;
    std::function<QImage(bool light)> draw;
};
Drawing commandDrawing(const QString& command, std::optional<SourceRange> mark = std::nullopt);
Drawing formulaDrawing(const LatexWriter::NodePtr& tree);
// `plots` must outlive the drawing (the workspace's do, with its document).
Drawing plotDrawing(const QString& expression, const ConsolePlotImages& plots);
// The format of an image line: a drawing of a console document, else a fixed image.
QTextImageFormat lineImageFormat(QTextDocument& doc, const QImage& image, const QByteArray& png,
                                 const QString& drawingKey, const std::function<QImage(bool light)>& draw,
                                 bool light);

// The number of characters writeBlock writes.
int blockLength(const Block& block, bool finalLineFeed = true);

} // namespace formulablock
} // namespace tovrika
