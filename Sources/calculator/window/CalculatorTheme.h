#pragma once
// The calculator's own look: window appearance per theme, the calculator colours that resolve
// for light or dark, and the views that re-apply them when their appearance changes.
#include "app/CalcTheme.h"

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

namespace tovrika {

namespace platform {
class Defaults;
}

QString calcThemeTooltip(CalcTheme theme);
// The system font (or the fixed-pitch one) at a size in points.
QFont calcFont(double points, QFont::Weight weight = QFont::Normal, bool fixed = false);
CalcTheme nextCalcTheme(CalcTheme theme);

// An appearance a window can carry: its own light or dark one, or none (it follows the system).
enum class CalcAppearance { aqua, darkAqua };

// A colour with a light and a dark value.
struct CalcDynamicColor {
    QColor light;
    QColor dark;
    QColor resolved(bool isLight) const { return isLight ? light : dark; }
    // Under the appearance that refreshSkin() makes current.
    QColor current() const;
};

struct CalcSkin {
    CalcSkin() = delete;
    static const CalcDynamicColor& zoneBackground();
    static const CalcDynamicColor& zoneBorder();
    static const CalcDynamicColor& keyBackground();
    static const CalcDynamicColor& keyBorder();
    static const CalcDynamicColor& editorBackground();
    static const CalcDynamicColor& swatchBorder();
    static const CalcDynamicColor& chartBackground();
    static const CalcDynamicColor& chartGrid();
    static const CalcDynamicColor& chartAxis();
    static const CalcDynamicColor& chartLabel();
    static const CalcDynamicColor& chartPlaceholder();
    static const CalcDynamicColor& chartTooltipBackground();
    static QColor chartTooltipText();
    // False only for the dark appearance; no appearance at all counts as light.
    static bool isLight(std::optional<CalcAppearance> appearance);
    // The appearance a window has for a theme (none for the system theme).
    static std::optional<CalcAppearance> appearanceFor(CalcTheme theme);
    // What a widget is drawn under: its window's own appearance, else the system's as the window's
    // defaults have it now (a window that was never given a theme: light).
    static CalcAppearance effectiveAppearance(const QWidget* widget);
    // Gives a window the appearance of a theme (palette and all its children re-skin). The system
    // theme follows the dark setting in `defaults`, read at each drawing.
    static void applyTheme(QWidget* window, CalcTheme theme, const platform::Defaults* defaults);
    static QPalette palette(bool light);
    static QColor accent(bool light);
    // The drawing appearance during a skin callback; static because colours resolve without a
    // widget, and painting runs on the GUI thread one callback at a time.
    static bool currentLight;
};

// What a skinned view paints behind its content.
struct CalcLayer {
    QColor background = Qt::transparent;
    QColor border = Qt::transparent;
    double cornerRadius = 0;
    double borderWidth = 0;
};

class CalcSkinnedView : public QWidget {
    Q_OBJECT
public:
    explicit CalcSkinnedView(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void(CalcLayer&)> applySkin;
    CalcLayer layer;
    void refreshSkin();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class CalcSkinnedButton : public QPushButton {
    Q_OBJECT
public:
    explicit CalcSkinnedButton(QWidget* parent = nullptr) : QPushButton(parent) {}
    std::function<void(CalcLayer&)> applySkin;
    CalcLayer layer;
    void refreshSkin();
    // Title colour: the accent colour or the label colour; font size in points.
    bool accentTitle = false;
    double titlePointSize = 17;
    // The title's font: titlePointSize, smaller where a label (a longer translation) would not
    // fit the key's width.
    QFont titleFont() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tovrika
