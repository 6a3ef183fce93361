#include "taskbar/TaskbarGeometry.h"
#include "platform/Screens.h"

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

std::optional<QRectF> barScreenFrame(platform::Screens* screens) {
    if (screens)
        if (auto primary = screens->primary()) return primary->frame;
    return std::nullopt;
}

} // namespace taskbar

} // namespace tovrika
