#include "desktop/SleepBlocker.h"
#include "app/Settings.h"
#include "platform/Processes.h"
#include "platform/Services.h"

#include <QRegularExpression>

namespace tovrika {
namespace {
constexpr const char* kPmset = "/usr/bin/pmset";
struct State {
    bool assertion = false;
};
State& state() {
    return platform::processWide<State>();
}
} // namespace

bool SleepBlocker::isDisableSleepOnBatteryActive() {
    auto r = platform::service<platform::Processes>().run(kPmset, {"-g"});
    if (!r.ok()) return false;
    const QStringList lines = QString::fromUtf8(r.standardOutput).split('\n');
    for (const QString& line : lines) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() >= 2 && f[0] == "SleepDisabled") return f[1] == "1";
    }
    return false;
}

void SleepBlocker::setAssertion(bool on) {
    state().assertion = on;
}
bool SleepBlocker::assertionHeld() {
    return state().assertion;
}

std::optional<QString> SleepBlocker::currentPowerSource() {
    auto r = platform::service<platform::Processes>().run(kPmset, {"-g", "ps"});
    if (!r.ok()) return std::nullopt;
    static const QRegularExpression drawing("drawing from '([^']+)'");
    auto m = drawing.match(QString::fromUtf8(r.standardOutput));
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

void SleepBlocker::sleepDisplayNow() {
    platform::service<platform::Processes>().run(kPmset, {"displaysleepnow"});
}

// The risk prompt and the privileged power change arrive with the power-tweaks work; this keeps
// the assertion and the stored flag in step.
void SleepBlocker::requestToggle(bool on, std::function<void(bool)> completion) {
    setAssertion(on);
    Settings::shared().set(on, Settings::Key::sleepBlockerEnabled);
    if (completion) completion(true);
}

} // namespace tovrika
