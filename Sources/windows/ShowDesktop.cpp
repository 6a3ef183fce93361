#include "windows/ShowDesktop.h"
#include "api/WindowActions.h"
#include "app/DockPresence.h"
#include "platform/ApplicationHost.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

platform::Workspace& workspace() {
    return platform::service<platform::Workspace>();
}
qint64 ownPid() {
    return QCoreApplication::applicationPid();
}
bool visibleRegular(const platform::RunningApplication& a) {
    return a.activationPolicy == platform::ActivationPolicy::Regular && !a.hidden && !a.terminated &&
           a.pid != ownPid();
}

} // namespace

ShowDesktop::~ShowDesktop() {
    // The world may already be gone; only undo what can still be reached.
    if (activationObserver_)
        if (auto* w = platform::services().find<platform::Workspace>())
            w->removeObserver(*activationObserver_);
}

void ShowDesktop::dropPolicyHold() {
    if (activationObserver_) {
        workspace().removeObserver(*activationObserver_);
        activationObserver_.reset();
    }
    if (holdingPolicy_) {
        holdingPolicy_ = false;
        DockPresence::release();
    }
}

void ShowDesktop::toggle() {
    if (!hiddenApps_.isEmpty()) {
        dropPolicyHold();
        const QList<qint64> hidden = hiddenApps_;
        for (qint64 pid : hidden) {
            for (const auto& a : workspace().runningApplications())
                if (a.pid == pid) {
                    workspace().unhide(pid);
                    break;
                }
        }
        hiddenApps_.clear();
        return;
    }
    for (const auto& a : workspace().runningApplications())
        if (visibleRegular(a)) hiddenApps_.append(a.pid);
    if (!holdingPolicy_) {
        holdingPolicy_ = true;
        DockPresence::acquire();
    }
    platform::service<platform::ApplicationHost>().activate();
    // Fresh previews of what is about to go; the hiding does not wait for them.
    if (windows_) windows_->warmAllVisibleWindows(std::function<void()>());
    for (qint64 pid : hiddenApps_)
        workspace().hide(pid);
    if (activationObserver_) workspace().removeObserver(*activationObserver_);
    activationObserver_ = workspace().addObserver(
        [this](platform::Workspace::Event e, const platform::RunningApplication& app) {
            if (e != platform::Workspace::Event::activated) return;
            if (app.pid != ownPid()) dropPolicyHold();
        });
    // Windows that were still opening a moment ago are hidden by a second pass.
    platform::service<platform::Scheduler>().after(0.5, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) hideLateOpeners();
    });
}

void ShowDesktop::hideLateOpeners() {
    if (hiddenApps_.isEmpty()) return;
    for (const auto& a : workspace().runningApplications()) {
        if (!visibleRegular(a)) continue;
        workspace().hide(a.pid);
        if (!hiddenApps_.contains(a.pid)) hiddenApps_.append(a.pid);
    }
}

void ShowDesktop::slide() {
    // The window manager's show-desktop mode (_NET_SHOWING_DESKTOP) through its command-line tool.
    platform::service<platform::Processes>().startDetached(QStringLiteral("wmctrl"),
                                                           {QStringLiteral("-k"), QStringLiteral("on")});
}

} // namespace tovrika
