#include "ui/HUDOverlay.h"
#include "platform/Scheduler.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <algorithm>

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

// A word wider than the line (a path, an address) may break anywhere rather than run off the panel.
QString breakableWords(const QString& text, const QFontMetrics& metrics, int lineWidth) {
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (metrics.horizontalAdvance(word) <= lineWidth) continue;
        QString broken;
        for (QChar c : word) {
            broken += c;
            if (!c.isHighSurrogate()) broken += QChar(0x200B);
        }
        word = broken;
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

double HUDOverlay::holdSeconds(qsizetype characters) {
    return std::clamp(double(characters) / 12.0, 3.0, 12.0);
}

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
    label->setTextFormat(Qt::PlainText);
    label->setText(message);
    const int textWidth = width - 2 * margin;
    const QRect visible =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    const bool wraps = QFontMetrics(font).horizontalAdvance(message) > textWidth;
    int panelHeight = height;
    if (wraps) {
        label->setText(breakableWords(message, QFontMetrics(font), textWidth));
        label->setWordWrap(true);
        panelHeight = std::max(height, label->heightForWidth(textWidth) + 2 * margin);
        if (!visible.isEmpty()) panelHeight = std::min(panelHeight, visible.height());
    }
    panel->setFixedSize(width, panelHeight);
    label->setGeometry(margin, wraps ? margin : 0, textWidth, wraps ? panelHeight - 2 * margin : height);

    if (!visible.isEmpty())
        panel->move(visible.center().x() - width / 2 + 1, visible.center().y() - panelHeight / 2 + 1);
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
    const double hold = wraps ? holdSeconds(message.size()) : shortHoldSeconds;
    scheduler.after(hold, [self, overlay, &scheduler] {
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
