#pragma once
// The console's plot images in the calculator's skin: the function plot of "plot(...)" drawn by the
// graph view, the special plots of ConsolePlots.h in the chart colours, and the log's linked plot
// paragraph put into a QTextDocument.
#include "calculator/console/ConsolePlots.h"
#include "calculator/graph/PlotGeometry.h"

#include <QImage>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>
#include <optional>

class QTextCursor;

namespace tovrika {

class ScriptEvaluator;

namespace platform {
class Defaults;
} // namespace platform

// The curve's colour is the theme stored in `defaults`; without them it is the first.

// The chart colours and the curve colour of "calcGraphTheme", resolved for the appearance.
consoleplots::PlotColors consolePlotColors(const platform::Defaults* defaults, bool light);

// The 460 x 240 plot of a function of x over -10 .. 10.
QImage plotImage(const platform::Defaults* defaults, const PlotGeometry::Function& fn, bool light,
                 qreal devicePixelRatio = 1);
// A formula compiled the console's way (lower case, blanks removed, implicit "*"), then plotted;
// nothing when it does not compile.
std::optional<QImage> plotImage(const platform::Defaults* defaults, const QString& formula, bool light,
                                qreal devicePixelRatio = 1);
// The image of a special plot command (plot3d, plotnorm, plotbinom, plotpoisson), or none; see
// consoleplots::specialPlot for the message.
consoleplots::SpecialPlot specialPlotImage(const platform::Defaults* defaults, const QString& line,
                                           ScriptEvaluator& evaluator, bool light,
                                           qreal devicePixelRatio = 1);

// Puts an image at the cursor as one character, sized in points, carrying `href` as its link when
// it is not empty. Returns the character's format.
QTextImageFormat insertConsoleImage(QTextCursor& cursor, const QImage& image, const QString& href = {});

// The log's plot paragraph: the plot of the formula, linked with plotLink(formula), alone in a
// paragraph of the alignment. Without `at` (or at or past the end) it is appended; otherwise it
// goes after the first paragraph end at or after `at`. False, and nothing changes, when the
// formula does not compile.
bool appendConsolePlotImage(const platform::Defaults* defaults, QTextDocument* document,
                            const QString& formula, std::optional<int> at, Qt::Alignment align, bool light,
                            qreal devicePixelRatio = 1);

} // namespace tovrika
