#pragma once
#include "platform/NotificationCenter.h"

#include <QList>
#include <optional>

namespace tovrika {

// Show desktop: hides every other visible application and brings exactly those back on the next
// call. While the desktop is shown the program holds the regular activation policy, until the
// restoring call or the first activation of another application.
struct ShowDesktop {
    ShowDesktop() = delete;
    static void toggle();
    // The sliding variant: the window manager's own show-desktop request.
    static void slide();
    static bool isShowing();
    static QList<qint64> hiddenApps();
    static bool holdingPolicy();

private:
    static void dropPolicyHold();
};

} // namespace tovrika
