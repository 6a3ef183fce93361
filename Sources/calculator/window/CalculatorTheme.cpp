#include "calculator/window/CalculatorTheme.h"
#include "app/SystemTheme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tovrika {

bool CalcSkin::currentLight = true;

QFont calcFont(double points, QFont::Weight weight, bool fixed) {
    QFont f = fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

QString calcThemeTooltip(CalcTheme theme) {
    switch (theme) {
    case CalcTheme::system:
        return QCoreApplication::translate("CalcTheme", "Theme: as in system");
    case CalcTheme::light:
        return QCoreApplication::translate("CalcTheme", "Theme: light");
    case CalcTheme::dark:
        return QCoreApplication::translate("CalcTheme", "Theme: dark");
    }
    return {};
}

CalcTheme nextCalcTheme(CalcTheme theme) {
    switch (theme) {
    case CalcTheme::system:
        return CalcTheme::light;
    case CalcTheme::light:
        return CalcTheme::dark;
    case CalcTheme::dark:
        return CalcTheme::system;
    }
    return CalcTheme::system;
}

QColor CalcDynamicColor::current() const {
    return resolved(CalcSkin::currentLight);
}

namespace {
QColor grey(double level, double alpha) {
    return QColor::fromRgbF(level, level, level, alpha);
}
CalcDynamicColor dyn(double lg, double la, double dg, double da) {
    return {grey(lg, la), grey(dg, da)};
}
} // namespace

#define CALC_SKIN_COLOR(name, lg, la, dg, da)                                                                \
    const CalcDynamicColor& CalcSkin::name() {                                                               \
        static const CalcDynamicColor c = dyn(lg, la, dg, da);                                               \
        return c;                                                                                            \
    }
CALC_SKIN_COLOR(zoneBackground, 0.89, 1, 0.10, 1)
CALC_SKIN_COLOR(zoneBorder, 0, 0.10, 1, 0.12)
CALC_SKIN_COLOR(keyBackground, 1, 1, 0.20, 1)
CALC_SKIN_COLOR(keyBorder, 0, 0.16, 1, 0.14)
CALC_SKIN_COLOR(editorBackground, 1, 1, 0.09, 1)
CALC_SKIN_COLOR(swatchBorder, 0, 0.18, 1, 0.16)
CALC_SKIN_COLOR(chartBackground, 0.99, 1, 0.11, 1)
CALC_SKIN_COLOR(chartGrid, 0, 0.09, 1, 0.07)
CALC_SKIN_COLOR(chartAxis, 0, 0.35, 1, 0.35)
CALC_SKIN_COLOR(chartLabel, 0, 0.55, 1, 0.50)
CALC_SKIN_COLOR(chartPlaceholder, 0, 0.50, 1, 0.45)
CALC_SKIN_COLOR(chartTooltipBackground, 0.12, 0.88, 0, 0.72)
#undef CALC_SKIN_COLOR

QColor CalcSkin::chartTooltipText() {
    return Qt::white;
}

bool CalcSkin::isLight(std::optional<CalcAppearance> appearance) {
    return !(appearance && *appearance == CalcAppearance::darkAqua);
}

std::optional<CalcAppearance> CalcSkin::appearanceFor(CalcTheme theme) {
    switch (theme) {
    case CalcTheme::light:
        return CalcAppearance::aqua;
    case CalcTheme::dark:
        return CalcAppearance::darkAqua;
    case CalcTheme::system:
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {
const char* kAppearanceProperty = "calcAppearance";

// The defaults a themed window reads the system's appearance from.
const char* kDefaultsProperty = "calcSystemDefaults";
} // namespace

CalcAppearance CalcSkin::effectiveAppearance(const QWidget* widget) {
    const QWidget* w = widget ? widget->window() : nullptr;
    const platform::Defaults* defaults = nullptr;
    if (w) {
        const QVariant v = w->property(kAppearanceProperty);
        if (v.isValid()) return CalcAppearance(v.toInt());
        defaults =
            reinterpret_cast<const platform::Defaults*>(w->property(kDefaultsProperty).value<quintptr>());
    }
    return SystemTheme::isDark(defaults) ? CalcAppearance::darkAqua : CalcAppearance::aqua;
}

QColor CalcSkin::accent(bool light) {
    return light ? QColor(0, 122, 255) : QColor(10, 132, 255);
}

QPalette CalcSkin::palette(bool light) {
    QPalette p;
    const QColor window = light ? QColor(236, 236, 236) : QColor(30, 30, 32);
    const QColor text = light ? QColor(20, 20, 20) : QColor(235, 235, 235);
    const QColor base = light ? Qt::white : QColor(44, 44, 46);
    const QColor button = light ? QColor(250, 250, 250) : QColor(58, 58, 60);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, accent(light));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, light ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 90));
        p.setColor(group, QPalette::Mid, light ? QColor(200, 200, 200) : QColor(70, 70, 72));
        p.setColor(group, QPalette::Light, light ? Qt::white : QColor(80, 80, 82));
        p.setColor(group, QPalette::Dark, light ? QColor(160, 160, 160) : QColor(20, 20, 20));
    }
    p.setColor(QPalette::Disabled, QPalette::Text, light ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 90));
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               light ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 90));
    p.setColor(QPalette::Disabled, QPalette::ButtonText,
               light ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 90));
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    return p;
}

void CalcSkin::applyTheme(QWidget* window, CalcTheme theme, const platform::Defaults* defaults) {
    if (!window) return;
    window->setProperty(kDefaultsProperty, QVariant::fromValue(reinterpret_cast<quintptr>(defaults)));
    const auto appearance = appearanceFor(theme);
    window->setProperty(kAppearanceProperty, appearance ? QVariant(int(*appearance)) : QVariant());
    const bool light = isLight(effectiveAppearance(window));
    // Setting the palette sends a palette change to every child, which re-skins the skinned views.
    window->setPalette(palette(light));
}

namespace {

template <typename View> void refreshSkinOf(View* view) {
    if (!view->applySkin) return;
    const bool saved = CalcSkin::currentLight;
    CalcSkin::currentLight = CalcSkin::isLight(CalcSkin::effectiveAppearance(view));
    view->applySkin(view->layer);
    CalcSkin::currentLight = saved;
    view->update();
}

void paintLayer(QWidget* w, const CalcLayer& layer, QPainter& p, bool pressed) {
    p.setRenderHint(QPainter::Antialiasing);
    const double half = layer.borderWidth / 2;
    QRectF r = QRectF(w->rect()).adjusted(half, half, -half, -half);
    QPainterPath path;
    path.addRoundedRect(r, layer.cornerRadius, layer.cornerRadius);
    QColor fill = layer.background;
    if (pressed) fill = fill.lightnessF() > 0.5 ? fill.darker(112) : fill.lighter(135);
    p.fillPath(path, fill);
    if (layer.borderWidth > 0) {
        p.setPen(QPen(layer.border, layer.borderWidth));
        p.drawPath(path);
    }
}

} // namespace

void CalcSkinnedView::refreshSkin() {
    refreshSkinOf(this);
}

void CalcSkinnedView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refreshSkin();
}

void CalcSkinnedView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLayer(this, layer, p, false);
}

void CalcSkinnedButton::refreshSkin() {
    refreshSkinOf(this);
}

void CalcSkinnedButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refreshSkin();
}

QFont CalcSkinnedButton::titleFont() const {
    QFont f = font();
    f.setPointSizeF(titlePointSize);
    const double room = width() - 8;
    if (room <= 0) return f;
    // Glyph widths do not scale exactly with the size, so step down from the first estimate.
    double wide = QFontMetricsF(f).horizontalAdvance(text());
    for (double size = titlePointSize * room / wide; wide > room && f.pointSizeF() > 8; size -= 0.5) {
        f.setPointSizeF(std::max(8.0, std::min(size, f.pointSizeF() - 0.5)));
        wide = QFontMetricsF(f).horizontalAdvance(text());
    }
    return f;
}

void CalcSkinnedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLayer(this, layer, p, isDown());
    const bool light = CalcSkin::isLight(CalcSkin::effectiveAppearance(this));
    p.setFont(titleFont());
    p.setPen(accentTitle ? CalcSkin::accent(light) : palette().color(QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tovrika
