#include "calculator/window/CalculatorSkinToggle.h"
#include "app/Settings.h"
#include "calculator/window/CalculatorTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <cmath>

namespace tovrika {

namespace {

// The theme button's face: a half-filled circle, a sun or a moon.
QIcon themeIcon(CalcTheme theme, const QColor& tint) {
    const int size = 32;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tint, 2.4));
    p.setBrush(Qt::NoBrush);
    const QPointF c(size / 2.0, size / 2.0);
    switch (theme) {
    case CalcTheme::system: {
        const QRectF r(c.x() - 11, c.y() - 11, 22, 22);
        p.drawEllipse(r);
        QPainterPath half;
        half.moveTo(c);
        half.arcTo(r, 90, 180);
        half.closeSubpath();
        p.fillPath(half, tint);
        break;
    }
    case CalcTheme::light: {
        p.setBrush(tint);
        p.drawEllipse(c, 6.5, 6.5);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + 10 * std::cos(a), c.y() + 10 * std::sin(a)),
                       QPointF(c.x() + 14 * std::cos(a), c.y() + 14 * std::sin(a)));
        }
        break;
    }
    case CalcTheme::dark: {
        QPainterPath moon;
        moon.addEllipse(c, 12, 12);
        QPainterPath bite;
        bite.addEllipse(QPointF(c.x() + 7, c.y() - 6), 10, 10);
        p.fillPath(moon.subtracted(bite), tint);
        break;
    }
    }
    return QIcon(pm);
}

QString themeSymbol(CalcTheme theme) {
    switch (theme) {
    case CalcTheme::system:
        return QStringLiteral("circle.lefthalf.filled");
    case CalcTheme::light:
        return QStringLiteral("sun.max.fill");
    case CalcTheme::dark:
        return QStringLiteral("moon.fill");
    }
    return {};
}

} // namespace

CalculatorSkinToggle::CalculatorSkinToggle(Settings& settings, std::function<void()> themeChosen)
    : settings_(settings) {
    setObjectName(QStringLiteral("titleAccessory"));
    setFixedSize(46, 26);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("skinToggle"));
    button_->setGeometry(16, 4, 28, 22);
    button_->setAutoRaise(true);
    button_->setIconSize(QSize(16, 16));
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, [this, themeChosen = std::move(themeChosen)] {
        settings_.setCalculatorTheme(nextCalcTheme(settings_.calculatorTheme()));
        if (themeChosen) themeChosen();
    });
}

void CalculatorSkinToggle::refresh() {
    const CalcTheme theme = settings_.calculatorTheme();
    const bool light = CalcSkin::isLight(CalcSkin::effectiveAppearance(window()));
    const QColor tint = light ? QColor(0, 0, 0, 140) : QColor(255, 255, 255, 150);
    button_->setIcon(themeIcon(theme, tint));
    button_->setProperty("symbolName", themeSymbol(theme));
    button_->setToolTip(calcThemeTooltip(theme));
}

} // namespace tovrika
