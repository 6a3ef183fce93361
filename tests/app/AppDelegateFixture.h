#pragma once
// The full suite's delegate in the shell's simulated world.
#include "app/AppDelegate.h"
#include "app/ShellFixture.h"

#include <QAction>
#include <QMenu>

namespace tovrika::test {

class AppDelegateTest : public ShellFixture {
protected:
    using K = Settings::Key;

    void launch() {
        delegate.applicationDidFinishLaunching();
        scheduler().runPending();
    }
    QAction* item(const char* name) const { return delegate.statusMenu()->findChild<QAction*>(name); }
    AppDelegate delegate;
};

} // namespace tovrika::test
