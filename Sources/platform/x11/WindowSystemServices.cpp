#include "platform/x11/WindowSystemServices.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/UiElements.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/DBusDesktopServices.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/Unsupported.h"
#include "platform/x11/X11CodeFields.h"
#include "platform/x11/X11PointerTaps.h"
#include "platform/x11/X11WindowSystem.h"

#include <QGuiApplication>

namespace tovrika::platform::x11 {

bool installWindowSystemServices(const QString& display) {
    Registry& r = services();
    r.install<Appearance>(std::make_shared<linux_backend::PortalAppearance>());
    r.install<SessionPower>(std::make_shared<linux_backend::LogindSessionPower>());
    r.install<FileManager>(std::make_shared<linux_backend::DBusFileManager>());

    std::shared_ptr<X11Connection> x;
    QString manager;
    if (!display.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY")) {
        x = X11Connection::open(display);
        if (x) manager = x->windowManagerName();
    }
    auto log = [](const QString& line) { logToService("Tovrika platform: " + line); };
    if (!x || manager.isNull()) {
        // Qt knows the real screens wherever it has a display.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
            r.install<Screens>(std::make_shared<linux_backend::QtScreens>());
        else
            r.install<Screens>(std::make_shared<linux_backend::UnsupportedScreens>());
        auto windows = std::make_shared<linux_backend::UnsupportedWindows>();
        r.install<WindowServer>(std::static_pointer_cast<WindowServer>(windows));
        r.install<Accessibility>(std::static_pointer_cast<Accessibility>(windows));
        r.install<GlobalPointer>(std::make_shared<linux_backend::UnsupportedPointer>());
        r.install<DockWindows>(std::make_shared<linux_backend::UnsupportedDockWindows>());
        log(x ? "window system: not supported (the X11 display has no EWMH window manager)"
              : "window system: not supported (no X11 display)");
        return false;
    }
    auto screens = std::make_shared<X11Screens>(x);
    auto windows = std::make_shared<X11Windows>(x, screens, r.get<Scheduler>());
    r.install<Screens>(screens);
    r.install<WindowServer>(std::static_pointer_cast<WindowServer>(windows));
    r.install<Accessibility>(std::static_pointer_cast<Accessibility>(windows));
    r.install<GlobalPointer>(std::make_shared<X11GlobalPointer>(x, r.find<Scheduler>()));
    r.install<DockWindows>(std::make_shared<X11DockWindows>(x));
    r.install<Workspace>(std::make_shared<X11Workspace>(x, windows, r.get<Processes>(), r.find<Bundle>(),
                                                        r.find<ApplicationHost>()));
    r.install<ScrollDirections>(std::make_shared<X11ScrollDirections>(x));
    if (auto own = X11Connection::open(display))
        r.install<CodeFields>(std::make_shared<X11CodeFields>(std::move(own)));
    log(QString("window system: X11 (window manager \"%1\")").arg(manager));
    return true;
}

bool installAccessibilityBus(const QDBusConnection& session) {
    Registry& r = services();
    const std::shared_ptr<Accessibility> windows = r.findShared<Accessibility>();
    auto elements = linux_backend::AtspiElements::connect(session, true, windows);
    if (!elements) {
        logToService("Tovrika platform: accessibility bus: none (no org.a11y.Bus on the session bus)");
        return false;
    }
    r.install<UiElements>(elements);
    if (windows)
        r.install<Accessibility>(std::make_shared<linux_backend::AtspiAccessibility>(windows, elements));
    logToService("Tovrika platform: accessibility bus: AT-SPI");
    return true;
}

} // namespace tovrika::platform::x11
