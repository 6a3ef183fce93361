#include "taskbar/TaskbarGeometry.h"
#include "app/Settings.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "taskbar/TaskbarPanel.h"

#include <QLocale>

namespace tovrika {

namespace taskbar {

QString numberText(double value) {
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains('.') && !text.contains('e') && !text.contains("inf") && !text.contains("nan"))
        text += QStringLiteral(".0");
    return text;
}

QString rectText(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(numberText(r.x()), numberText(r.y()), numberText(r.width()), numberText(r.height()));
}

QString pointText(const QPointF& p) {
    return QStringLiteral("(%1, %2)").arg(numberText(p.x()), numberText(p.y()));
}

std::optional<QRectF> barScreenFrame() {
    if (auto* screens = platform::services().find<platform::Screens>())
        if (auto primary = screens->primary()) return primary->frame;
    return std::nullopt;
}

} // namespace taskbar

QRectF TaskbarPanel::usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) const {
    if (!settings_.flag(Settings::Key::taskbarEnabled) ||
        settings_.flag(Settings::Key::taskbarAutoHideEnabled))
        return visibleFrame;
    // Only the screen the bar stands on gives up its strip.
    const auto barScreen = taskbar::barScreenFrame();
    if (!barScreen || !barScreen->intersects(screenFrame)) return visibleFrame;
    const double barTop = screenFrame.bottom() - height();
    if (visibleFrame.bottom() <= barTop) return visibleFrame;
    return {visibleFrame.x(), visibleFrame.y(), visibleFrame.width(), barTop - visibleFrame.y()};
}

std::optional<double> TaskbarPanel::barTopEdge(const QRectF& screenFrame) const {
    if (!settings_.flag(Settings::Key::taskbarEnabled)) return std::nullopt;
    if (!running_ || !view_ || !view_->isShown() || guard_.panelHiddenForFullscreen()) return std::nullopt;
    const QRectF bar = view_->frame();
    if (!bar.intersects(screenFrame)) return std::nullopt;
    return bar.y();
}

} // namespace tovrika
