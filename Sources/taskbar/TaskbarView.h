#pragma once
// What the bar's logic needs of the bar's window. The widget library implements it; the logic
// runs the same with no view at all (headless tests keep the row and tray models only).
#include "taskbar/TrayMenu.h"
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class QObject;

namespace tovrika {

// One application button of the row.
struct AppButton {
    QString bundlePath;        // as stored in the pin list or as the application reports it
    std::optional<qint64> pid; // none for a pinned application that is not running
    bool isPinnedSection = false;
    QString name; // the tooltip
    QString iconName;
    bool active = false;
    bool hidden = false;
    bool operator==(const AppButton&) const = default;
};

// An entry of the row: a button or the separator between the pinned and the other group.
struct RowEntry {
    bool separator = false;
    AppButton button;
    bool operator==(const RowEntry&) const = default;
};

// One tray button.
struct TrayItem {
    QString key;
    QString symbol; // a symbol image name; empty when `image` or `iconName` gives the picture
    double symbolPointSize = 13;
    QImage image;     // drawn pictures (VPN client, the program's emblem)
    QString iconName; // an application's icon
    QColor tint;      // invalid: no tint
    QString tooltip;
    int width = 22;
    int height = 22;
    QString bundlePath;
    std::optional<qint64> pid;
    QString ncClientId;
    std::shared_ptr<const TrayMenu> menu; // the right-click menu, none for most items
};

class TaskbarView {
public:
    virtual ~TaskbarView() = default;
    // Builds and shows the bar at `frame` (Qt global coordinates), `barHeight` points high.
    virtual void build(const QRectF& frame, int barHeight) = 0;
    virtual void close() = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    virtual bool isShown() const = 0;
    virtual void setShown(bool shown) = 0;
    // Stacks the shown bar above `window`, a full-screen window the window manager would otherwise
    // keep over it; none puts it back among the docks. Showing the bar again undoes it.
    virtual void setStackedAbove(std::optional<quint64> window) { (void)window; }
    virtual QRectF frame() const = 0;

    virtual void setRow(const QList<RowEntry>& row) = 0;
    // New state (active, hidden, process) for the button at this index of the last row; the row's
    // shape (its entries' applications and order) is unchanged.
    virtual void updateButton(int rowIndex, const AppButton& button) = 0;
    virtual void setTray(const QList<TrayItem>& items) = 0;
    // The badge of the application button at this index of the row (separators count).
    virtual void setBadge(int rowIndex, const std::optional<QString>& badge) = 0;
    virtual void setClockText(const QString& text) = 0;

    // Sets the hover state of every button from the mouse location.
    virtual void applyHover(const QPointF& global) = 0;
    // The tooltip of the innermost view under the point that has a non-empty one.
    virtual std::optional<QString> tooltipAt(const QPointF& global) const = 0;
    virtual QSizeF tooltipTextSize(const QString& text) const = 0;
    virtual void showTooltip(const QString& text, const QRectF& frame) = 0;
    virtual void hideTooltip() = 0;
    // Whether one of the program's popups is open (a menu, or a window marked with the boolean
    // property "barPopup": the start menu, the tray's popups, the preview cards). The bar's
    // tooltips stay away while one is, so they never cover it.
    virtual bool popupOpen() const { return false; }
    virtual std::optional<QRectF> trayButtonRect(const QString& key) const = 0;
    // Screen rectangles of the running application buttons, in row order.
    virtual QList<std::pair<qint64, QRectF>> appButtonRects() const = 0;

    // Pops `menu` up above the tray button at this index of the last tray, its left edges at the
    // button's and its bottom `gap` points above the button's top. False when the button is in no
    // window.
    virtual bool popUpTrayMenu(int trayIndex, const TrayMenu& menu, double gap) {
        (void)trayIndex, (void)menu, (void)gap;
        return false;
    }
    // The same for a menu of the shell's own (a QMenu).
    virtual bool popUpShellMenu(int trayIndex, QObject* menu, double gap) {
        (void)trayIndex, (void)menu, (void)gap;
        return false;
    }
    // The tray buttons as arranged now, left to right: each button's index in the last tray and its
    // global rectangle. A drag moves buttons without a new tray.
    virtual QList<std::pair<int, QRectF>> trayArrangement() const { return {}; }
    virtual void arrangeTray(const QList<int>& order) { (void)order; }
    // The start button: its pressed look while the start menu is open, and its screen rectangle.
    virtual void setStartButtonPressed(bool pressed) { (void)pressed; }
    virtual std::optional<QRectF> startButtonRect() const { return std::nullopt; }
    // The clock, in screen coordinates; the calendar opens above it.
    virtual std::optional<QRectF> clockRect() const { return std::nullopt; }
    virtual void setStartButtonImage(const QImage& image) { (void)image; }
};

} // namespace tovrika
