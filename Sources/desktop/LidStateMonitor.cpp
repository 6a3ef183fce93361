#include "desktop/LidStateMonitor.h"
#include "platform/Log.h"
#include "platform/PowerManagement.h"

namespace tovrika {

namespace {
QString text(std::optional<bool> state) {
    return state ? (*state ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("absent");
}
} // namespace

LidStateMonitor::~LidStateMonitor() {
    if (token_ && power_) power_->removeObserver(*token_);
}

void LidStateMonitor::start() {
    if (started_) return;
    auto* pm = power_;
    if (!pm) {
        platform::log("Tovrika LidStateMonitor: no power service");
        return;
    }
    token_ = pm->addObserver([this] { checkState(); });
    started_ = true;
    lastClosedState_ = pm->lidClosed();
    platform::log("Tovrika LidStateMonitor: started, initial closed=" + text(lastClosedState_));
}

void LidStateMonitor::checkState() {
    auto* pm = power_;
    if (!pm) return;
    const std::optional<bool> now = pm->lidClosed();
    if (now == lastClosedState_) return;
    lastClosedState_ = now;
    platform::log(now == true ? QStringLiteral("Tovrika lid: closed") : QStringLiteral("Tovrika lid: open"));
    if (now == true && onLidClose) onLidClose();
}

} // namespace tovrika
