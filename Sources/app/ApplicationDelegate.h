#pragma once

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
};

} // namespace tovrika
