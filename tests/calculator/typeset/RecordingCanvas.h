#pragma once
// A canvas that keeps what a box draws, in order: text runs with their font and baseline point,
// filled rectangles and stroked polylines (all in the layout's y-up coordinates).
#include "calculator/typeset/MathRenderer.h"

#include <QStringList>
#include <vector>

namespace tovrika::test {

struct DrawnText {
    QString text;
    QPointF at;
    double size = 0;
    bool italic = false;
    QString family;
};

class RecordingCanvas : public MathCanvas {
public:
    std::vector<DrawnText> texts;
    std::vector<QRectF> rects;
    std::vector<std::pair<QPolygonF, double>> strokes;

    void drawText(const MathTextRun& run, QPointF baseline, const QColor&) override {
        texts.push_back({run.text, baseline, run.font.pointSizeF(), run.font.italic(), run.font.family()});
    }
    void fillRect(const QRectF& rect, const QColor&) override { rects.push_back(rect); }
    void strokePolyline(const QPolygonF& points, double width, const QColor&) override {
        strokes.push_back({points, width});
    }

    // Every drawn text joined in drawing order.
    QString joined() const {
        QString s;
        for (const DrawnText& t : texts)
            s += t.text;
        return s;
    }
    const DrawnText* find(const QString& text, int occurrence = 0) const {
        for (const DrawnText& t : texts)
            if (t.text == text && occurrence-- == 0) return &t;
        return nullptr;
    }
};

// Lays the text out at a size and records its drawing at the origin.
inline RecordingCanvas record(const MathRenderer::Box& box) {
    RecordingCanvas canvas;
    box.draw(canvas, QPointF(0, 0));
    return canvas;
}

inline MathRenderer::Laid laidOut(const QString& text, double size = 14) {
    auto node = LatexWriter::parse(text);
    if (!node) return {MathRenderer::empty(), -1};
    return MathRenderer::layout(*node, MathRenderer::Style{size, Qt::black});
}

} // namespace tovrika::test
