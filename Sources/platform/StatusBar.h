#pragma once
// Items in the desktop's status area (the menu bar's right side; the system tray on Linux).
#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tovrika::platform {

// How a status item's button looks. An empty image shows the title; `imageOnly` hides the title.
struct StatusItemLook {
    QString title;
    QColor titleColor; // invalid: the bar's own text colour
    int titleFontSize = 12;
    bool titleBold = false;
    bool titleMonospaced = false;
    QImage image;
    bool imageIsTemplate = false;
    bool imageOnly = false;
    QString toolTip;
};

enum class MouseButton { left, right };

class StatusItem {
public:
    // The button's action: which button went up and the click count of that mouse-up.
    using ClickHandler = std::function<void(MouseButton button, int clickCount)>;

    virtual ~StatusItem() = default;
    // False when the bar refused the item: it shows nothing and no clicks arrive.
    virtual bool hasButton() const = 0;
    virtual void setLook(const StatusItemLook& look) = 0;
    virtual StatusItemLook look() const = 0;
    virtual void setClickHandler(ClickHandler handler) = 0;
    // Pops `menu` (a QMenu) up at the item and returns when it closes.
    virtual void popUpMenu(QObject* menu) = 0;
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    virtual std::shared_ptr<StatusItem> addItem() = 0;
    // The user's double-click interval in seconds, read at each call.
    virtual double doubleClickInterval() const = 0;
};

} // namespace tovrika::platform
