#include "calculator/console/ConsolePlotImages.h"

#include "calculator/engine/FunctionCompiler.h"
#include "calculator/graph/GraphPlotView.h"
#include "calculator/window/CalculatorTheme.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>
#include <QUrl>
#include <cmath>

namespace tovrika {

consoleplots::PlotColors consolePlotColors(const platform::Defaults* defaults, bool light) {
    return {CalcSkin::chartBackground().resolved(light), CalcSkin::chartAxis().resolved(light),
            CalcSkin::chartLabel().resolved(light), GraphPlotView::curveColor(defaults, light)};
}

QImage plotImage(const platform::Defaults* defaults, const PlotGeometry::Function& fn, bool light,
                 qreal devicePixelRatio) {
    const QSize size = consoleplots::kFunctionPlotSize;
    QImage image(QSize(int(std::ceil(size.width() * devicePixelRatio)),
                       int(std::ceil(size.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    GraphPlotView::paint(painter, QSizeF(size), fn, -10, 10, std::nullopt, light, defaults);
    painter.end();
    return image;
}

std::optional<QImage> plotImage(const platform::Defaults* defaults, const QString& formula, bool light,
                                qreal devicePixelRatio) {
    auto compiled = FunctionCompiler::compileText(formula);
    if (!compiled) return std::nullopt;
    return plotImage(defaults, PlotGeometry::Function(*compiled), light, devicePixelRatio);
}

consoleplots::SpecialPlot specialPlotImage(const platform::Defaults* defaults, const QString& line,
                                           ScriptEvaluator& evaluator, bool light, qreal devicePixelRatio) {
    return consoleplots::specialPlot(line, evaluator, consolePlotColors(defaults, light), devicePixelRatio);
}

QTextImageFormat insertConsoleImage(QTextCursor& cursor, const QImage& image, const QString& href) {
    QTextDocument* document = cursor.document();
    const QString name = QStringLiteral("console-image:%1").arg(image.cacheKey());
    document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width() / image.devicePixelRatio());
    format.setHeight(image.height() / image.devicePixelRatio());
    if (!href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(href);
    }
    cursor.insertImage(format);
    return format;
}

bool appendConsolePlotImage(const platform::Defaults* defaults, QTextDocument* document,
                            const QString& formula, std::optional<int> at, Qt::Alignment align, bool light,
                            qreal devicePixelRatio) {
    if (!document) return false;
    const auto image = plotImage(defaults, formula, light, devicePixelRatio);
    if (!image) return false;
    // The last position is the end of the final paragraph, where appended text goes.
    const int end = document->characterCount() - 1;
    int position = end;
    if (at && *at >= 0 && *at < end) {
        const QTextBlock block = document->findBlock(*at);
        position = block.next().isValid() ? block.next().position() : end;
    }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(position);
    // The paragraph that continues after the image keeps its own look.
    const QTextBlockFormat following = cursor.blockFormat();
    const QTextCharFormat followingChars = cursor.block().charFormat();
    insertConsoleImage(cursor, *image, consoleplots::plotLink(formula));
    cursor.insertBlock(following, followingChars);
    cursor.movePosition(QTextCursor::PreviousBlock);
    QTextBlockFormat paragraph = cursor.blockFormat();
    paragraph.setAlignment(align);
    cursor.setBlockFormat(paragraph);
    cursor.endEditBlock();
    return true;
}

} // namespace tovrika
