#pragma once
// A simulated desktop with applications and their windows, for the window tools' tests.
#include "app/Settings.h"
#include "platform/Services.h"
#include "support/SimFixture.h"
#include "windows/WindowsServices.h"

namespace tovrika::test {

class WindowsFixture : public SimFixture {
protected:
    platform::sim::SimWindows& windows() { return *world.windowSystem.windows; }
    platform::sim::SimWorkspace& workspace() { return *world.workspace; }

    // A running regular application (not active).
    qint64 launch(qint64 pid, const QString& bundleID,
                  platform::ActivationPolicy policy = platform::ActivationPolicy::Regular) {
        platform::RunningApplication app;
        app.pid = pid;
        app.bundleIdentifier = bundleID;
        app.name = bundleID.section('.', -1);
        app.activationPolicy = policy;
        workspace().launch(app);
        return pid;
    }
    // Opens a window of `pid` at a frame in Qt coordinates (y down), in front and focused.
    platform::WindowNumber open(qint64 pid, const QString& title, const QRectF& topLeftFrame) {
        return windows().open(pid, QString::number(pid), title, topLeftFrame);
    }
    QRectF topLeftFrame(platform::WindowNumber n) { return windows().find(n)->element.frame; }
    void setFlag(Settings::Key key, bool on) { settings.set(on, key); }

    // Window management's services in the test's world.
    WindowsServices simServices() {
        return {*world.scheduler,
                *world.workspace,
                *world.windowSystem.screens,
                *world.processes,
                *world.permissions,
                *world.bundle,
                *world.defaults,
                world.windowSystem.windows.get(),
                world.windowSystem.windows.get(),
                world.windowSystem.pointer.get(),
                world.distributed.get()};
    }

    Settings settings{*world.defaults, *world.notifications};
    WindowsServices sim = simServices();
};

} // namespace tovrika::test
