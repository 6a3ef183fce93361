#include "keyboard/TovrikaPresence.h"
#include "app/Settings.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

// A missing or non-Boolean value counts as on, as the suite's own default for these keys.
bool suiteFlag(const platform::Defaults& d, Settings::Key key) {
    const QVariant v = d.value(TovrikaPresence::suiteIdentifier, Settings::rawName(key));
    return v.typeId() == QMetaType::Bool ? v.toBool() : *Settings::tableDefault(key);
}

} // namespace

TovrikaPresence::TovrikaPresence(platform::Scheduler& scheduler, platform::Defaults& defaults,
                                 platform::SessionInstances* instances)
    : scheduler_(scheduler), defaults_(defaults), instances_(instances) {}

void TovrikaPresence::refreshIfNeeded() {
    const double now = scheduler_.now();
    if (lastRefresh_ && now - *lastRefresh_ < refreshInterval) return;
    lastRefresh_ = now;
    running_ = false;
    foreignLanguageSwitch_ = false;
    foreignAutoSwitch_ = false;
    // The suite of this session only: one running for the same user on another display switches
    // another keyboard.
    if (!isRunningInSession()) return;
    running_ = true;
    defaults_.reload(suiteIdentifier);
    foreignLanguageSwitch_ = suiteFlag(defaults_, Settings::Key::languageSwitchEnabled);
    foreignAutoSwitch_ = suiteFlag(defaults_, Settings::Key::autoSwitchLayoutEnabled);
}

std::optional<QString> TovrikaPresence::statusLine() {
    refreshIfNeeded();
    if (!running_) return std::nullopt;
    auto tr = [](const char* text) { return QCoreApplication::translate("TovrikaPresence", text); };
    if (foreignLanguageSwitch_ && foreignAutoSwitch_)
        return tr("Paused: Ostrevan Tovrika is handling the layout");
    if (foreignLanguageSwitch_) return tr("Super+Shift is handled by Ostrevan Tovrika");
    if (foreignAutoSwitch_) return tr("Auto-switch is handled by Ostrevan Tovrika");
    return std::nullopt;
}

bool TovrikaPresence::isRunningInSession() const {
    return instances_ && instances_->owner(suiteIdentifier).has_value();
}

void TovrikaPresence::reset() {
    lastRefresh_.reset();
    running_ = false;
    foreignLanguageSwitch_ = false;
    foreignAutoSwitch_ = false;
}

} // namespace tovrika
