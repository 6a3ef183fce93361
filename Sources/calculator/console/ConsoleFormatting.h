#pragma once
// The console document's formatting without a view: alignment, bold and italic, underline and
// strikethrough, superscript and subscript over a QTextCursor's selection (or, at a caret, on the
// view's typing format), the right tab stops that follow the document's width, and the three look
// settings in the defaults: paper, plot colours and hidden formula frames.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <optional>

class QTextCursor;
class QTextDocument;

namespace tovrika::platform {
class Defaults;
}

namespace tovrika::consoleformat {

// The 12 pt monospaced system font of regular weight; stands in for a run without a font.
QFont consoleBaseFont();

// The toolbar's alignment tags: 0 left, 1 centre, 2 right; below 0 counts as 0, above 2 as 2.
Qt::Alignment alignmentForTag(int tag);
// A log entry's alignment from its letter ("c" centre, "r" right, anything else and a missing
// letter left).
Qt::Alignment consoleAlignment(const QStringList& aligns, qsizetype index);
// The letter of a paragraph's alignment: "c", "r" or "l".
QString alignmentLetter(Qt::Alignment alignment);

// Where a formatting operation acted: at a caret only the typing format changed (nothing to save);
// over a selection the document changed (the caller mirrors the text and saves the state).
enum class FormatScope { caret, selection };

// The paragraphs of the selection, or at a caret the paragraph of the character before it (the
// first paragraph at the very start) and the caret's own paragraph, which new text joins.
FormatScope setConsoleAlign(QTextCursor& cursor, Qt::Alignment alignment);

enum class FontTrait { bold, italic };
// The direction comes from the character at the selection's start (or the typing format) and
// applies to the whole selection.
FormatScope toggleConsoleFontTrait(QTextCursor& cursor, QTextCharFormat& typing, FontTrait trait);

enum class LineStyle { underline, strikethrough };
// Missing or off at the start: the whole selection gets the line; otherwise it is set off (the
// property stays, false).
FormatScope toggleConsoleLineStyle(QTextCursor& cursor, QTextCharFormat& typing, LineStyle style);

// The baseline offset in points is kept in this property; the drawn offset follows it.
inline constexpr int kBaselineOffsetPoints = QTextFormat::UserProperty + 0x110;
double baselineOffsetPoints(const QTextCharFormat& format);
// Scripted text (offset other than 0) goes back to normal: size / 0.7 (at least 1), offset 0.
// Otherwise the size becomes max(size * 0.7, 6) and the offset 0.35 (super) or -0.25 (sub) times
// the new size / 0.7.
FormatScope toggleConsoleScript(QTextCursor& cursor, QTextCharFormat& typing, bool isSuper);

// Every paragraph that has tab stops gets exactly one, right-aligned, at max(width - 6, 120)
// (354 without a width). Nothing to save.
void consoleWidthChanged(QTextDocument* document, std::optional<double> containerWidth);

// --- look settings ---
inline constexpr auto kDocPaperKey = "calcDocPaper";
inline constexpr auto kGraphThemeKey = "calcGraphTheme";
inline constexpr auto kHideFormulasKey = "calcConsoleHideFormulas";

struct ConsolePaper {
    int value = 0; // 0 as in the theme, 1 white, 2 sepia, 3 dark
    // The document's own appearance: true light, false dark, none as the window.
    std::optional<bool> light;
    bool effectiveLight = true; // what the document's text and images are drawn for
    QColor background;
    QColor text;
    QString title;
};
// A stored value outside 1 to 3 is the theme's paper: `themeBackground` (the calculator's editor
// background for the window's appearance) under the window's appearance.
ConsolePaper consolePaper(int stored, bool windowLight, const QColor& themeBackground);
// The label colour of an appearance: the text and caret colour on every paper.
QColor consoleLabelColor(bool light);
// The view's palette with the paper's background, text and caret colours.
QPalette paperPalette(QPalette palette, const ConsolePaper& paper);

int documentPaper(const platform::Defaults& defaults);
// 0 -> 1 -> 2 -> 3 -> 0; returns the new value (the caller re-applies the paper and recomputes).
int cycleDocumentPaper(platform::Defaults& defaults);
QString paperTitle(int stored);

int graphTheme(const platform::Defaults& defaults);
// 0 -> 1 -> 2 -> 3 -> 4 -> 0; returns the new value (the caller recomputes the document).
int cycleGraphTheme(platform::Defaults& defaults);
QString graphThemeTitle(int stored);

bool formulasHidden(const platform::Defaults& defaults);
// Inverts the setting and returns the new value (the caller hides or shows the frames and saves).
bool toggleConsoleFormulas(platform::Defaults& defaults);
struct FormulaToggleLook {
    QString symbol;
    QString tooltip;
};
FormulaToggleLook formulaToggleLook(bool hidden);

} // namespace tovrika::consoleformat
