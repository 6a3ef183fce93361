#include "keyboard/TovrikaPresence.h"
#include "app/Settings.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/SessionInstances.h"
#include "platform/WorldState.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

// The last look at the world's session bus and defaults, kept with that world.
struct State {
    std::optional<double> lastRefresh;
    bool running = false;
    bool foreignLanguageSwitch = false;
    bool foreignAutoSwitch = false;
};

State& state() {
    return platform::worldState<State>();
}

// A missing or non-Boolean value counts as on, as the suite's own default for these keys.
bool suiteFlag(const platform::Defaults& d, Settings::Key key) {
    const QVariant v = d.value(TovrikaPresence::suiteIdentifier, Settings::rawName(key));
    return v.typeId() == QMetaType::Bool ? v.toBool() : *Settings::tableDefault(key);
}

} // namespace

void TovrikaPresence::refreshIfNeeded() {
    State& s = state();
    const double now = platform::service<platform::Scheduler>().now();
    if (s.lastRefresh && now - *s.lastRefresh < refreshInterval) return;
    s.lastRefresh = now;
    s.running = false;
    s.foreignLanguageSwitch = false;
    s.foreignAutoSwitch = false;
    // The suite of this session only: one running for the same user on another display switches
    // another keyboard.
    if (!isRunningInSession()) return;
    s.running = true;
    auto& d = platform::service<platform::Defaults>();
    d.reload(suiteIdentifier);
    s.foreignLanguageSwitch = suiteFlag(d, Settings::Key::languageSwitchEnabled);
    s.foreignAutoSwitch = suiteFlag(d, Settings::Key::autoSwitchLayoutEnabled);
}

std::optional<QString> TovrikaPresence::statusLine() {
    refreshIfNeeded();
    const State& s = state();
    if (!s.running) return std::nullopt;
    auto tr = [](const char* text) { return QCoreApplication::translate("TovrikaPresence", text); };
    if (s.foreignLanguageSwitch && s.foreignAutoSwitch)
        return tr("Paused: Ostrevan Tovrika is handling the layout");
    if (s.foreignLanguageSwitch) return tr("Super+Shift is handled by Ostrevan Tovrika");
    if (s.foreignAutoSwitch) return tr("Auto-switch is handled by Ostrevan Tovrika");
    return std::nullopt;
}

bool TovrikaPresence::isRunningInSession() {
    auto* instances = platform::services().find<platform::SessionInstances>();
    return instances && instances->owner(suiteIdentifier).has_value();
}

bool TovrikaPresence::running() {
    return state().running;
}
bool TovrikaPresence::foreignLanguageSwitch() {
    return state().foreignLanguageSwitch;
}
bool TovrikaPresence::foreignAutoSwitch() {
    return state().foreignAutoSwitch;
}
void TovrikaPresence::reset() {
    state() = State();
}

} // namespace tovrika
