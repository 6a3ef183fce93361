#include "calculator/color/ScreenColorSampler.h"
#include "platform/ApplicationHost.h"
#include "platform/GlobalPointer.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tovrika {

// ---------------------------------------------------------------- loupe

LoupeView::LoupeView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF LoupeView::circleSquare() const {
    const double s = std::min(width(), height());
    return QRectF(QRectF(rect()).center() - QPointF(s / 2, s / 2), QSizeF(s, s));
}

void LoupeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = circleSquare();
    const double s = r.width();
    QPainterPath circle;
    circle.addEllipse(r);

    p.save();
    p.setClipPath(circle);
    if (!image.isNull()) {
        // Each pixel a sharp block.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(r, image.convertToFormat(QImage::Format_RGB32));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        p.fillRect(r, Qt::black);
    }
    const double cell = s / std::max(pixels, 1);
    p.setPen(QPen(QColor(0, 0, 0, int(0.15 * 255)), 0.5));
    for (double x = r.left(); x <= r.right(); x += cell)
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    for (double y = r.bottom(); y >= r.top(); y -= cell)
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    p.restore();

    const QRectF centreCell(r.center() - QPointF(cell / 2, cell / 2), QSizeF(cell, cell));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(centreCell);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawRect(centreCell);
    p.setPen(QPen(QColor(255, 255, 255, int(0.85 * 255)), 2.5));
    p.drawEllipse(r);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(11);
    font.setBold(true);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const QSizeF t(fm.horizontalAdvance(hex), fm.height());
    const double textLeft = r.center().x() - t.width() / 2;
    const QRectF plate(textLeft - 6, r.bottom() - 8 - (t.height() + 4), t.width() + 12, t.height() + 4);
    p.fillRect(plate, QColor(0, 0, 0, int(0.72 * 255)));
    p.setPen(Qt::white);
    p.drawText(QRectF(plate.left() + 6, plate.bottom() - 2 - t.height(), t.width() + 1, t.height()),
               Qt::AlignLeft | Qt::AlignVCenter, hex);
}

// ---------------------------------------------------------------- overlay

SamplerView::SamplerView(ScreenColorSampler* sampler, const QImage& screens)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      sampler(sampler), screens_(screens) {
    setObjectName(QStringLiteral("screenSamplerOverlay"));
    // Never shown (no frame); names the window for the window list and tools.
    setWindowTitle(QStringLiteral("Tovrika screen sampler"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_DeleteOnClose);
}

void SamplerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (screens_.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(QPointF(0, 0), screens_);
}

void SamplerView::mouseMoveEvent(QMouseEvent* e) {
    if (sampler) sampler->sample(e->globalPosition());
}

void SamplerView::mousePressEvent(QMouseEvent* e) {
    if (!sampler) return;
    QPointer<ScreenColorSampler> s = sampler;
    s->sample(e->globalPosition());
    if (s) s->confirm();
}

void SamplerView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && sampler) {
        sampler->cancel();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- sampler

ScreenColorSampler::ScreenColorSampler(ScreenSamplerServices services, QObject* parent)
    : QObject(parent), services_(services) {}

QPointF ScreenColorSampler::cursorGlobal() const {
    if (auto* pointer = services_.pointer) return pointer->cursorPosition();
    return QPointF(QCursor::pos());
}

ScreenColorSampler::~ScreenColorSampler() {
    onLive = nullptr;
    onDone = nullptr;
    close();
}

void ScreenColorSampler::start(Live live, Done done) {
    onLive = std::move(live);
    onDone = std::move(done);
    auto* screens = services_.screens;
    const QRectF all = screens ? screens->desktopFrame() : QRectF();
    screensRect_ = all;
    waiting_ = true;
    auto* server = services_.windowServer;
    if (!server || all.isEmpty()) {
        screensFrozen(QImage());
        return;
    }
    QPointer<ScreenColorSampler> self(this);
    server->screenImage(screensRect_, [self](const QImage& image) {
        if (self && self->waiting_) self->screensFrozen(image);
    });
}

void ScreenColorSampler::screensFrozen(const QImage& image) {
    waiting_ = false;
    screens_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    ownWindows_.clear();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() &&
            (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            ownWindows_.append(w->frameGeometry());
    auto* view = new SamplerView(this, screens_);
    view->setGeometry(screensRect_.toAlignedRect());
    overlay_ = view;
    auto* loupe = new LoupeView(view);
    loupe->setObjectName(QStringLiteral("loupe"));
    loupe->resize(int(loupeSize), int(loupeSize));
    loupe->pixels = loupePixels;
    loupe->hide();
    loupe_ = loupe;
    updateMask();
    if (auto* app = services_.app) app->activate();
    view->show();
    view->raise();
    view->activateWindow();
    view->setFocus();
    // Keys typed while another program is in front also reach the overlay.
    view->grabKeyboard();
    view->grabMouse();
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    cursorHidden_ = true;
    sample(cursorGlobal());
}

QImage ScreenColorSampler::capture(const QPointF& q) const {
    if (screens_.isNull()) return {};
    const QPoint origin(int(std::floor(q.x() - screensRect_.x())) - loupePixels / 2,
                        int(std::floor(q.y() - screensRect_.y())) - loupePixels / 2);
    // Beyond the image copy() gives zero bits: black in this format.
    return screens_.copy(QRect(origin, QSize(loupePixels, loupePixels)));
}

void ScreenColorSampler::sample(const QPointF& globalPoint) {
    const QImage image = capture(globalPoint);
    if (image.isNull()) return;
    const QColor px = image.pixelColor(image.width() / 2, image.height() / 2).toRgb();
    const Color color = px.isValid() ? Color::rgb(px.redF(), px.greenF(), px.blueF()) : Color::rgb(0, 0, 0);
    lastColor = color;
    if (onLive) onLive(color);
    if (loupe_ && overlay_) {
        loupe_->pixels = image.width();
        loupe_->image = image;
        loupe_->hex = hexString(color);
        loupe_->centerColor = color;
        loupe_->update();
        const QPointF local = overlay_->mapFromGlobal(globalPoint);
        loupe_->move(QPointF(local - QPointF(loupe_->width() / 2.0, loupe_->height() / 2.0)).toPoint());
        loupe_->show();
        updateMask();
    }
}

void ScreenColorSampler::updateMask() {
    if (!overlay_ || ownWindows_.isEmpty()) return;
    QRegion shown(overlay_->rect());
    for (const QRect& w : ownWindows_)
        shown -= QRect(overlay_->mapFromGlobal(w.topLeft()), w.size());
    if (loupe_ && loupe_->isVisible()) shown += QRegion(loupe_->geometry(), QRegion::Ellipse);
    overlay_->setMask(shown);
}

void ScreenColorSampler::finish(const std::optional<Color>& result) {
    close();
    Done done = std::move(onDone);
    onDone = nullptr;
    onLive = nullptr;
    // The owner may delete this sampler in the callback; nothing is touched after it.
    if (done) done(result);
}

void ScreenColorSampler::confirm() {
    finish(lastColor);
}

void ScreenColorSampler::cancel() {
    finish(std::nullopt);
}

void ScreenColorSampler::close() {
    waiting_ = false;
    if (overlay_) {
        overlay_->releaseKeyboard();
        overlay_->releaseMouse();
        overlay_->sampler = nullptr;
        overlay_->hide();
        overlay_->deleteLater();
    }
    if (cursorHidden_) {
        QGuiApplication::restoreOverrideCursor();
        cursorHidden_ = false;
    }
    overlay_ = nullptr;
    loupe_ = nullptr;
}

} // namespace tovrika
