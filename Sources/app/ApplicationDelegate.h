#pragma once

class QObject;

namespace tovrika {

// What the application object tells its delegate. Every role's delegate derives from this.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationWillTerminate() {}
    // Re-opened from the launcher while running; true lets the default handling go on.
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) { return true; }
    virtual bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    virtual void applicationDidBecomeActive() {}
    // The status menu (a QMenu) that the taskbar's own tray icon pops up; none in most roles.
    virtual QObject* statusMenuObject() const { return nullptr; }
    // A left click on the status item or on the taskbar's own tray icon, offered first to what the
    // item does on its own at the moment (stopping a recording); true when that took the click
    // and no menu is to open.
    virtual bool takeStatusClick() { return false; }
};

} // namespace tovrika
