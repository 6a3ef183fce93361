#include "app/AppMode.h"
#include "app/AppRole.h"
#include "platform/Bundle.h"

#include <atomic>

namespace tovrika {
namespace {
// Static because the edition is fixed by the executable for the whole process; a test pins it
// with overrideForTesting and returns it in its TearDown, so no test sees another's value.
std::atomic<int> testOverride{-1};
std::atomic<bool> switcherEdition{false};
} // namespace

bool AppMode::isSwitcher() {
    int o = testOverride.load(std::memory_order_relaxed);
    if (o >= 0) return o == 1;
    return switcherEdition.load(std::memory_order_relaxed);
}

void AppMode::setEdition(const platform::Bundle& bundle) {
    switcherEdition.store(infoBoolIsTrue(bundle.infoDictionary(), "QuorrinApp"));
}

void AppMode::overrideForTesting(std::optional<bool> value) {
    testOverride.store(value ? int(*value) : -1);
}

} // namespace tovrika
