#include "calculator/color/ColorPickers.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tovrika {

namespace {

constexpr double twoPi = 2 * M_PI;

// The system blue, until the owner gives a colour.
Color systemBlue() {
    return Color::rgb(0, 122 / 255.0, 1);
}

uchar byteOf(double v) {
    return uchar(std::clamp(v * 255, 0.0, 255.0));
}

void setPixel(QImage& image, int row, int col, double r, double g, double b, double a) {
    uchar* p = image.scanLine(row) + 4 * col;
    p[0] = byteOf(r);
    p[1] = byteOf(g);
    p[2] = byteOf(b);
    p[3] = byteOf(a);
}

QImage transparentImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Barycentric weights of q in the triangle; nothing for a degenerate triangle.
std::optional<std::array<double, 3>> weights(const std::array<QPointF, 3>& v, const QPointF& q) {
    const double x0 = v[0].x(), y0 = v[0].y(), x1 = v[1].x(), y1 = v[1].y(), x2 = v[2].x(), y2 = v[2].y();
    const double det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    if (std::abs(det) <= 1e-9) return std::nullopt;
    const double w0 = ((y1 - y2) * (q.x() - x2) + (x2 - x1) * (q.y() - y2)) / det;
    const double w1 = ((y2 - y0) * (q.x() - x2) + (x0 - x2) * (q.y() - y2)) / det;
    return std::array<double, 3>{w0, w1, 1 - w0 - w1};
}

double hueOf(const Color& c) {
    return hsb(c).hue;
}

void drawMarker(QPainter& p, const QPointF& at, double radius) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, int(0.55 * 255)), 3));
    p.drawEllipse(at, radius, radius);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(at, radius, radius);
}

double scaleOf(const QWidget* w) {
    return w->window() ? w->devicePixelRatioF() : 2;
}

} // namespace

// ---------------------------------------------------------------- wheel

ColorWheelView::ColorWheelView(QWidget* parent) : QWidget(parent), color_(systemBlue()) {}

void ColorWheelView::setColor(const Color& color) {
    color_ = color;
    if (std::abs(hueOf(color) - renderedHue_) > 0.001) triangleCache_ = QImage();
    update();
}

QPointF ColorWheelView::centre() const {
    return QRectF(rect()).center();
}

double ColorWheelView::side() const {
    return std::min(width(), height());
}

std::array<QPointF, 3> ColorWheelView::triangleVertices(double hue) const {
    const QPointF c = centre();
    const double rt = triangleRadius();
    std::array<QPointF, 3> out;
    for (int i = 0; i < 3; ++i) {
        const double a = twoPi * hue + i * twoPi / 3;
        out[i] = QPointF(c.x() + rt * std::cos(a), c.y() - rt * std::sin(a));
    }
    return out;
}

QPointF ColorWheelView::trianglePoint(double hue, double s, double v) const {
    const auto p = triangleVertices(hue);
    return p[0] * (s * v) + p[1] * (v - s * v) + p[2] * (1 - v);
}

QImage ColorWheelView::makeRing(int px, double ringRatio) {
    const int n = std::max(px, 16);
    QImage image = transparentImage(n, n);
    const double b = n / 2.0, ri = (1 - ringRatio) * b;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const double dy = b - i - 0.5, dx = k - b + 0.5;
            const double d = std::hypot(dx, dy);
            if (d > b || d < ri) continue;
            double angle = std::atan2(dy, dx);
            if (angle < 0) angle += twoPi;
            double h = angle / twoPi;
            h -= std::floor(h);
            const double h6 = h * 6;
            const int m = std::min(int(h6), 5);
            const double f = h6 - m;
            static const auto sectors = [](int m, double f) -> std::array<double, 3> {
                switch (m) {
                case 0:
                    return {1, f, 0};
                case 1:
                    return {1 - f, 1, 0};
                case 2:
                    return {0, 1, f};
                case 3:
                    return {0, 1 - f, 1};
                case 4:
                    return {f, 0, 1};
                default:
                    return {1, 0, 1 - f};
                }
            };
            const auto rgb = sectors(m, f);
            const double c = std::min({d - ri + 1, b - d, 1.0});
            setPixel(image, i, k, rgb[0] * c, rgb[1] * c, rgb[2] * c, c);
        }
    return image;
}

QImage ColorWheelView::makeTriangle(int px, double hue, double scale) const {
    const int n = std::max(px, 16);
    QImage image = transparentImage(n, n);
    const QPointF c = centre();
    const double s = side();
    std::array<QPointF, 3> v = triangleVertices(hue);
    for (QPointF& p : v)
        p = (p - c + QPointF(s / 2, s / 2)) * scale;
    const auto probe = weights(v, QPointF());
    if (!probe) {
        image.fill(Qt::black);
        return image;
    }
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k) {
            const auto w = *weights(v, QPointF(k + 0.5, r + 0.5));
            if (w[0] < -0.004 || w[1] < -0.004 || w[2] < -0.004) continue;
            double V = w[0] + w[1], S = 0;
            if (V <= 0) {
                setPixel(image, r, k, 0, 0, 0, 1);
                continue;
            }
            if (V > 1) {
                if (w[0] <= 0) {
                    setPixel(image, r, k, 1, 1, 1, 1);
                    continue;
                }
                S = std::min(w[0], 1.0);
                V = 1;
            } else {
                S = w[0] / V;
                if (V <= 0.0001 || S <= 0) {
                    setPixel(image, r, k, V, V, V, 1);
                    continue;
                }
                S = std::min(S, 1.0);
            }
            const Color col = colorFromHSB(hue, S, V);
            setPixel(image, r, k, col.red(), col.green(), col.blue(), 1);
        }
    return image;
}

void ColorWheelView::paintEvent(QPaintEvent*) {
    const double s = side();
    if (s <= 20) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const HSB v = hsb(color_);
    const double scale = scaleOf(this);
    const int px = int(s * scale);
    if (ringCache_.isNull() || renderedSide_ != s) {
        ringCache_ = makeRing(px, ringWidthRatio);
        renderedSide_ = s;
        triangleCache_ = QImage();
    }
    if (triangleCache_.isNull()) {
        triangleCache_ = makeTriangle(px, v.hue, scale);
        renderedHue_ = v.hue;
    }
    const QRectF square(centre() - QPointF(s / 2, s / 2), QSizeF(s, s));
    p.drawImage(square, ringCache_);
    p.drawImage(square, triangleCache_);
    const double r = s / 2, mid = (innerRadius() + r) / 2;
    const double a = twoPi * v.hue;
    drawMarker(p, centre() + QPointF(mid * std::cos(a), -mid * std::sin(a)), 6);
    drawMarker(p, trianglePoint(v.hue, v.saturation, v.brightness), 6);
}

void ColorWheelView::press(const QPointF& p) {
    const QPointF d = p - centre();
    dragTarget_ = std::hypot(d.x(), d.y()) < innerRadius() ? DragTarget::triangle : DragTarget::ring;
    pick(p);
}

void ColorWheelView::drag(const QPointF& p) {
    pick(p);
}

void ColorWheelView::pick(const QPointF& p) {
    if (!dragTarget_) return;
    if (*dragTarget_ == DragTarget::ring) {
        const QPointF c = centre();
        double h = std::atan2(c.y() - p.y(), p.x() - c.x());
        if (h < 0) h += twoPi;
        h /= twoPi;
        if (h >= 1) h = 0;
        if (onPickHue) onPickHue(h);
        return;
    }
    std::array<double, 3> w = weights(triangleVertices(hueOf(color_)), p).value_or(std::array<double, 3>{});
    for (double& x : w)
        x = std::max(x, 0.0);
    const double sum = w[0] + w[1] + w[2];
    if (sum <= 0) return;
    const double V = std::clamp((w[0] + w[1]) / sum, 0.0, 1.0);
    const double S = V > 0.0001 ? std::clamp((w[0] / sum) / V, 0.0, 1.0) : 0;
    if (onPickSV) onPickSV(S, V);
}

void ColorWheelView::mousePressEvent(QMouseEvent* e) {
    press(e->position());
}

void ColorWheelView::mouseMoveEvent(QMouseEvent* e) {
    drag(e->position());
}

void ColorWheelView::mouseReleaseEvent(QMouseEvent*) {
    release();
}

// ---------------------------------------------------------------- square

ColorSquareView::ColorSquareView(QWidget* parent) : QWidget(parent), color_(systemBlue()) {}

void ColorSquareView::setColor(const Color& color) {
    color_ = color;
    if (std::abs(hueOf(color) - renderedHue_) > 0.001) cache_ = QImage();
    update();
}

QImage ColorSquareView::makeSquare(int w, int h, double hue) {
    const int W = std::max(w, 8), H = std::max(h, 8);
    QImage image(W, H, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    const double wSpan = w < 9 ? 7 : W - 1, hSpan = h < 9 ? 7 : H - 1;
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) {
            const double S = j / wSpan, V = 1 - i / hSpan;
            if (S <= 0) {
                setPixel(image, i, j, V, V, V, 1);
                continue;
            }
            const Color c = colorFromHSB(hue, S, V);
            setPixel(image, i, j, c.red(), c.green(), c.blue(), 1);
        }
    return image;
}

std::pair<double, double> ColorSquareView::valuesAt(const QPointF& p) const {
    const double S = width() > 0 ? std::clamp(p.x() / width(), 0.0, 1.0) : 0;
    const double V = 1 - (height() > 0 ? std::clamp(p.y() / height(), 0.0, 1.0) : 0);
    return {S, V};
}

void ColorSquareView::paintEvent(QPaintEvent*) {
    if (width() <= 8 || height() <= 8) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const HSB v = hsb(color_);
    const double scale = scaleOf(this);
    if (cache_.isNull() || renderedSize_ != QSizeF(size())) {
        cache_ = makeSquare(int(width() * scale), int(height() * scale), v.hue);
        renderedHue_ = v.hue;
        renderedSize_ = QSizeF(size());
    }
    p.drawImage(QRectF(rect()), cache_);
    drawMarker(p, QPointF(v.saturation * width(), (1 - v.brightness) * height()), 6);
}

void ColorSquareView::pick(const QPointF& p) {
    const auto [s, v] = valuesAt(p);
    if (onPick) onPick(s, v);
}

void ColorSquareView::mousePressEvent(QMouseEvent* e) {
    pick(e->position());
}

void ColorSquareView::mouseMoveEvent(QMouseEvent* e) {
    pick(e->position());
}

} // namespace tovrika
