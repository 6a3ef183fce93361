#include "taskbar/ShowDesktop.h"
#include "app/DockPresence.h"
#include "platform/ApplicationHost.h"
#include "platform/Processes.h"
#include "platform/Provider.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "windows/WindowActions.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

struct State {
    QList<qint64> hiddenApps;
    bool holdingPolicy = false;
    std::optional<platform::ObserverToken> activationObserver;
};
State& state() {
    return platform::processWide<State>();
}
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

void ShowDesktop::dropPolicyHold() {
    State& s = state();
    if (s.activationObserver) {
        workspace().removeObserver(*s.activationObserver);
        s.activationObserver.reset();
    }
    if (s.holdingPolicy) {
        s.holdingPolicy = false;
        DockPresence::release();
    }
}

void ShowDesktop::toggle() {
    State& s = state();
    if (!s.hiddenApps.isEmpty()) {
        dropPolicyHold();
        const QList<qint64> hidden = s.hiddenApps;
        for (qint64 pid : hidden) {
            for (const auto& a : workspace().runningApplications())
                if (a.pid == pid) {
                    workspace().unhide(pid);
                    break;
                }
        }
        s.hiddenApps.clear();
        return;
    }
    for (const auto& a : workspace().runningApplications())
        if (visibleRegular(a)) s.hiddenApps.append(a.pid);
    if (!s.holdingPolicy) {
        s.holdingPolicy = true;
        DockPresence::acquire();
    }
    platform::service<platform::ApplicationHost>().activate();
    // Fresh previews of what is about to go; the hiding does not wait for them.
    platform::callProvider(&WindowActions::warmAllVisibleWindows, std::function<void()>());
    for (qint64 pid : s.hiddenApps)
        workspace().hide(pid);
    if (s.activationObserver) workspace().removeObserver(*s.activationObserver);
    s.activationObserver =
        workspace().addObserver([](platform::Workspace::Event e, const platform::RunningApplication& app) {
            if (e != platform::Workspace::Event::activated) return;
            if (app.pid != ownPid()) dropPolicyHold();
        });
    // Windows that were still opening a moment ago are hidden by a second pass.
    platform::service<platform::Scheduler>().after(0.5, [] {
        State& st = state();
        if (st.hiddenApps.isEmpty()) return;
        for (const auto& a : workspace().runningApplications()) {
            if (!visibleRegular(a)) continue;
            workspace().hide(a.pid);
            if (!st.hiddenApps.contains(a.pid)) st.hiddenApps.append(a.pid);
        }
    });
}

void ShowDesktop::slide() {
    // The window manager's show-desktop mode (_NET_SHOWING_DESKTOP) through its command-line tool.
    platform::service<platform::Processes>().startDetached(QStringLiteral("wmctrl"),
                                                           {QStringLiteral("-k"), QStringLiteral("on")});
}

bool ShowDesktop::isShowing() {
    return !state().hiddenApps.isEmpty();
}
QList<qint64> ShowDesktop::hiddenApps() {
    return state().hiddenApps;
}
bool ShowDesktop::holdingPolicy() {
    return state().holdingPolicy;
}

} // namespace tovrika
