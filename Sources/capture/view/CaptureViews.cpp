#include "capture/view/CaptureViews.h"
#include "platform/Services.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace tovrika {

DictationPanelWindow::DictationPanelWindow() = default;

DictationPanelWindow::~DictationPanelWindow() {
    delete panel_;
}

void DictationPanelWindow::build() {
    panel_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                                      Qt::X11BypassWindowManagerHint);
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAttribute(Qt::WA_TranslucentBackground);
    panel_->setObjectName("DictationPanel");
    panel_->setFixedSize(int(width), int(height));
    auto* layout = new QHBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(panel_);
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet("QLabel { background: rgba(30, 30, 30, 215); color: white; border-radius: 10px;"
                          " font-size: 14pt; font-weight: 500; padding: 0 12px; }");
    layout->addWidget(label_);
}

void DictationPanelWindow::show(const QString& text, const QRectF& frame) {
    if (!panel_) build();
    label_->setText(text);
    panel_->move(frame.topLeft().toPoint());
    panel_->show();
    panel_->raise();
}

void DictationPanelWindow::hide() {
    if (panel_) panel_->hide();
}

namespace {

class Overlay : public QWidget {
public:
    Overlay(const QPixmap& still, const QRect& geometry, AreaPicker::Done done)
        : QWidget(nullptr,
                  Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
          still_(still), done_(std::move(done)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setCursor(Qt::CrossCursor);
        setGeometry(geometry);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(rect(), still_);
        p.fillRect(rect(), QColor(0, 0, 0, 90));
        if (!area().isEmpty()) {
            p.drawPixmap(area(), still_, area());
            p.setPen(QPen(QColor(80, 160, 255), 1));
            p.drawRect(area().adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* e) override { from_ = to_ = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        to_ = e->position().toPoint();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        to_ = e->position().toPoint();
        const QRect a = area();
        finish(a.width() > 2 && a.height() > 2
                   ? std::optional<QRectF>(QRectF(a.translated(geometry().topLeft())))
                   : std::nullopt);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) finish(std::nullopt);
    }

private:
    QRect area() const { return QRect(from_, to_).normalized(); }
    void finish(std::optional<QRectF> area) {
        AreaPicker::Done done = std::move(done_);
        close();
        // The overlay must be gone from the screen before the area is captured.
        if (done)
            QMetaObject::invokeMethod(
                qApp, [done, area] { done(area); }, Qt::QueuedConnection);
    }
    QPixmap still_;
    AreaPicker::Done done_;
    QPoint from_, to_;
};

} // namespace

void AreaSelectionOverlay::pick(Done done) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        done(std::nullopt);
        return;
    }
    auto* overlay = new Overlay(screen->grabWindow(0), screen->geometry(), std::move(done));
    overlay->show();
    overlay->activateWindow();
    overlay->setFocus();
}

void installCaptureViews() {
    platform::install<DictationStatusPanel>(std::make_shared<DictationPanelWindow>());
    platform::install<AreaPicker>(std::make_shared<AreaSelectionOverlay>());
}

} // namespace tovrika
