#pragma once
// The colour mode's two mouse pickers: a hue ring around a saturation/brightness triangle, and a
// saturation/brightness square at the current hue. Each shows the colour it is given and reports
// picks through its callbacks; neither changes its own colour. Their colour fields are bitmaps
// computed pixel by pixel and kept until the size or the hue changes.
#include "calculator/color/Color.h"

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace tovrika {

class ColorWheelView : public QWidget {
    Q_OBJECT
public:
    enum class DragTarget { ring, triangle };
    static constexpr double ringWidthRatio = 0.18;

    explicit ColorWheelView(QWidget* parent = nullptr);

    std::function<void(double hue)> onPickHue;
    std::function<void(double saturation, double brightness)> onPickSV;

    Color color() const { return color_; }
    // A new hue (by more than 0.001) drops the triangle image; then the view redraws.
    void setColor(const Color& color);

    // Geometry of the current bounds.
    QPointF centre() const;
    double side() const;
    double innerRadius() const { return side() / 2 * (1 - ringWidthRatio); }
    double triangleRadius() const { return innerRadius() * 0.92; }
    // The pure hue, white and black corners.
    std::array<QPointF, 3> triangleVertices(double hue) const;
    // Where a saturation and brightness sit in the triangle of a hue.
    QPointF trianglePoint(double hue, double saturation, double brightness) const;

    // The ring of n × n pixels (n at least 16), transparent outside.
    static QImage makeRing(int px, double ringRatio);
    // The triangle for a hue over the centred square of side s, `scale` pixels per point.
    QImage makeTriangle(int px, double hue, double scale) const;

    // A press, drag or release at a point in view coordinates.
    void press(const QPointF& p);
    void drag(const QPointF& p);
    void release() { dragTarget_.reset(); }
    std::optional<DragTarget> dragTarget() const { return dragTarget_; }

    const QImage& ringCache() const { return ringCache_; }
    const QImage& triangleCache() const { return triangleCache_; }
    double renderedHue() const { return renderedHue_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void pick(const QPointF& p);
    Color color_;
    QImage ringCache_;
    QImage triangleCache_;
    double renderedHue_ = -1;
    double renderedSide_ = 0;
    std::optional<DragTarget> dragTarget_;
};

class ColorSquareView : public QWidget {
    Q_OBJECT
public:
    explicit ColorSquareView(QWidget* parent = nullptr);

    std::function<void(double saturation, double brightness)> onPick;

    Color color() const { return color_; }
    void setColor(const Color& color);

    // Saturation left to right, brightness top to bottom, at least 8 × 8 pixels.
    static QImage makeSquare(int w, int h, double hue);
    // Saturation and brightness of a point in view coordinates, each limited to 0...1.
    std::pair<double, double> valuesAt(const QPointF& p) const;

    const QImage& cache() const { return cache_; }
    double renderedHue() const { return renderedHue_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void pick(const QPointF& p);
    Color color_;
    QImage cache_;
    double renderedHue_ = -1;
    QSizeF renderedSize_;
};

} // namespace tovrika
