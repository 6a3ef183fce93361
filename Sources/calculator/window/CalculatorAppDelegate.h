#pragma once
#include "app/ApplicationDelegate.h"

#include <QObject>
#include <memory>

namespace tovrika {

class CalculatorWindows;

// The stand-alone calculator's application delegate: its menus, a window at launch, a window
// again when activated without one, and quitting after the last window closes.
class CalculatorAppDelegate : public ApplicationDelegate {
public:
    explicit CalculatorAppDelegate(CalculatorWindows& windows) : windows_(windows) {}
    void applicationDidFinishLaunching() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override { return true; }
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    void newCalculatorWindow();

    // The main menu (application, File, Edit), shown in each calculator window's menu bar.
    static void buildMenu(CalculatorWindows& windows);
    static bool hasVisibleWindows();

    // One calculator per session: claims the calculator's name in the session. When another
    // calculator holds it, asks that one to come to the front and answers true, and this start
    // should end. Without a session bus each start runs on its own.
    static bool handOverToRunningInstance(CalculatorWindows& windows);

private:
    void watchApplication();
    CalculatorWindows& windows_;
    std::unique_ptr<QObject> watcher_; // the application's signals reach this delegate while it lives
};

} // namespace tovrika
