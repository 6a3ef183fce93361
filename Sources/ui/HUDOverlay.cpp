#include "ui/HUDOverlay.h"
#include "platform/Scheduler.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

namespace tovrika {
namespace {

// The rounded, translucent panel behind the label.
class HudPanel : public QWidget {
public:
    HudPanel() {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                       Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                       Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(HUDOverlay::width, HUDOverlay::height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect(), 16, 16);
        p.fillPath(path, QColor(30, 30, 30, 200));
    }
};

} // namespace

void HUDOverlay::show(const QString& message) {
    std::weak_ptr<HUDOverlay*> overlay = self_;
    scheduler_.async([overlay, message] {
        if (auto alive = overlay.lock()) (*alive)->present(message);
    });
}

void HUDOverlay::present(const QString& message) {
    if (window_) window_->hide();

    auto* panel = new HudPanel;
    auto* label = new QLabel(panel);
    QFont font = label->font();
    font.setPointSizeF(16);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: white; background: transparent;");
    // One line; the panel never grows, so a long message is cut at the margins.
    const int textWidth = width - 2 * margin;
    label->setText(QFontMetrics(font).elidedText(message, Qt::ElideNone, textWidth));
    label->setGeometry(margin, 0, textWidth, height);
    label->setWordWrap(false);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect visible = screen->availableGeometry();
        panel->move(visible.center().x() - width / 2 + 1, visible.center().y() - height / 2 + 1);
    }
    panel->setWindowOpacity(0.0);
    panel->show();
    window_ = panel;

    auto* fadeIn = new QPropertyAnimation(panel, "windowOpacity", panel);
    fadeIn->setDuration(120);
    fadeIn->setEndValue(1.0);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);

    QPointer<QWidget> self = panel;
    std::weak_ptr<HUDOverlay*> overlay = self_;
    platform::Scheduler& scheduler = scheduler_;
    scheduler.after(1.0, [self, overlay, &scheduler] {
        if (!self) return;
        auto* fadeOut = new QPropertyAnimation(self, "windowOpacity", self);
        fadeOut->setDuration(350);
        fadeOut->setEndValue(0.0);
        fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
        scheduler.after(0.35, [self, overlay] {
            if (!self) return;
            self->hide();
            if (auto alive = overlay.lock())
                if ((*alive)->window_ == self) (*alive)->window_ = nullptr; // a newer message's window stays
            self->close();
        });
    });
}

} // namespace tovrika
