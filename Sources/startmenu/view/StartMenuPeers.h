#pragma once
// What the start menu needs from the rest of the program, each answered where the parts meet
// (the composition root), so the menu links none of them.
#include <QColor>
#include <QRectF>
#include <functional>
#include <optional>

namespace tovrika {
class AppLauncherControl;
class WebAppCreation;
} // namespace tovrika

namespace tovrika::startmenu {

// The bar the menu opens above.
class StartMenuBar {
public:
    virtual ~StartMenuBar() = default;
    // The bar's height in points as the user set it, before clamping.
    virtual int barHeight() const = 0;
    // The start button drawn pressed while the menu is open.
    virtual void setStartButtonPressed(bool pressed) = 0;
    // The start button in global coordinates; nothing while the bar shows none.
    virtual std::optional<QRectF> startButtonScreenRect() const = 0;
    // The bar's azure and teal in the current appearance, so the menu and the bar agree.
    virtual QColor accentColor() const = 0;
    virtual QColor folderColor() const = 0;
};

// Keeping the computer awake with the lid closed, as the power rows switch it.
class KeepAwakeSwitch {
public:
    virtual ~KeepAwakeSwitch() = default;
    virtual bool isOn() const = 0;
    // Switches it; `done` runs on the main queue with the outcome.
    virtual void requestToggle(bool on, std::function<void(bool)> done) = 0;
};

// What the menu is handed by whoever makes it.
struct StartMenuPeers {
    StartMenuBar& bar;
    KeepAwakeSwitch& keepAwake;
    // The tag the program's own posted key events carry, so its key tap lets them pass.
    qint64 ownKeyEventTag = 0;
    // What the "Search apps…" and web-app rows open, unless the hooks answer them; none: the row
    // does nothing.
    AppLauncherControl* appLauncher = nullptr;
    WebAppCreation* webApps = nullptr;
};

} // namespace tovrika::startmenu
