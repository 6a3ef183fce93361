#include "windows/ShowDesktop.h"
#include "api/WindowActions.h"
#include "app/DockPresence.h"
#include "platform/ApplicationHost.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

qint64 ownPid() {
    return QCoreApplication::applicationPid();
}
bool visibleRegular(const platform::RunningApplication& a) {
    return a.activationPolicy == platform::ActivationPolicy::Regular && !a.hidden && !a.terminated &&
           a.pid != ownPid();
}

} // namespace

ShowDesktop::~ShowDesktop() {
    if (activationObserver_) workspace_.removeObserver(*activationObserver_);
}

void ShowDesktop::dropPolicyHold() {
    if (activationObserver_) {
        workspace_.removeObserver(*activationObserver_);
        activationObserver_.reset();
    }
    if (holdingPolicy_) {
        holdingPolicy_ = false;
        DockPresence::release(application_);
    }
}

void ShowDesktop::toggle() {
    if (!hiddenApps_.isEmpty()) {
        dropPolicyHold();
        const QList<qint64> hidden = hiddenApps_;
        for (qint64 pid : hidden) {
            for (const auto& a : workspace_.runningApplications())
                if (a.pid == pid) {
                    workspace_.unhide(pid);
                    break;
                }
        }
        hiddenApps_.clear();
        return;
    }
    for (const auto& a : workspace_.runningApplications())
        if (visibleRegular(a)) hiddenApps_.append(a.pid);
    if (!holdingPolicy_) {
        holdingPolicy_ = true;
        DockPresence::acquire(application_);
    }
    application_.activate();
    // Fresh previews of what is about to go; the hiding does not wait for them.
    if (windows_) windows_->warmAllVisibleWindows(std::function<void()>());
    for (qint64 pid : hiddenApps_)
        workspace_.hide(pid);
    if (activationObserver_) workspace_.removeObserver(*activationObserver_);
    activationObserver_ =
        workspace_.addObserver([this](platform::Workspace::Event e, const platform::RunningApplication& app) {
            if (e != platform::Workspace::Event::activated) return;
            if (app.pid != ownPid()) dropPolicyHold();
        });
    // Windows that were still opening a moment ago are hidden by a second pass.
    scheduler_.after(0.5, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) hideLateOpeners();
    });
}

void ShowDesktop::hideLateOpeners() {
    if (hiddenApps_.isEmpty()) return;
    for (const auto& a : workspace_.runningApplications()) {
        if (!visibleRegular(a)) continue;
        workspace_.hide(a.pid);
        if (!hiddenApps_.contains(a.pid)) hiddenApps_.append(a.pid);
    }
}

void ShowDesktop::slide() {
    // The window manager's show-desktop mode (_NET_SHOWING_DESKTOP) through its command-line tool.
    processes_.startDetached(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QStringLiteral("on")});
}

} // namespace tovrika
