#pragma once
#include "api/ShowDesktopControl.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <memory>
#include <optional>

namespace tovrika {

class WindowImageWarmer;
namespace platform {
class ApplicationHost;
class Processes;
class Scheduler;
class Workspace;
} // namespace platform

// Show desktop: hides every other visible application and brings exactly those back on the next
// call. While the desktop is shown the program holds the regular activation policy, until the
// restoring call or the first activation of another application.
class ShowDesktop : public ShowDesktopControl {
public:
    // `windows` refreshes the previews' images before the hiding (none: tests of the bar alone).
    ShowDesktop(platform::Workspace& workspace, platform::ApplicationHost& application,
                platform::Scheduler& scheduler, platform::Processes& processes,
                WindowImageWarmer* windows = nullptr)
        : workspace_(workspace), application_(application), scheduler_(scheduler), processes_(processes),
          windows_(windows) {}
    ~ShowDesktop() override;
    ShowDesktop(const ShowDesktop&) = delete;
    ShowDesktop& operator=(const ShowDesktop&) = delete;

    void toggle() override;
    void slide() override;
    bool isShowing() const { return !hiddenApps_.isEmpty(); }
    QList<qint64> hiddenApps() const { return hiddenApps_; }
    bool holdingPolicy() const { return holdingPolicy_; }

private:
    void dropPolicyHold();
    void hideLateOpeners();

    platform::Workspace& workspace_;
    platform::ApplicationHost& application_;
    platform::Scheduler& scheduler_;
    platform::Processes& processes_;
    WindowImageWarmer* windows_;
    QList<qint64> hiddenApps_;
    bool holdingPolicy_ = false;
    std::optional<platform::ObserverToken> activationObserver_;
    // Delayed passes of a show desktop that is gone do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tovrika
