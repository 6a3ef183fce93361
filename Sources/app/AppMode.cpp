#include "app/AppMode.h"
#include "app/AppRole.h"
#include "platform/Bundle.h"
#include "platform/Services.h"

#include <atomic>

namespace tovrika {
namespace {
// Static because the edition is fixed by the executable for the whole process; a test pins it
// with overrideForTesting and returns it in its TearDown, so no test sees another's value.
std::atomic<int> testOverride{-1};

bool computeIsSwitcher() {
    auto* bundle = platform::services().find<platform::Bundle>();
    return bundle && infoBoolIsTrue(bundle->infoDictionary(), "QuorrinApp");
}
} // namespace

bool AppMode::isSwitcher() {
    int o = testOverride.load(std::memory_order_relaxed);
    if (o >= 0) return o == 1;
    // The executable's edition: first use wins, later readers see the cache.
    static const bool value = computeIsSwitcher();
    return value;
}

void AppMode::overrideForTesting(std::optional<bool> value) {
    testOverride.store(value ? int(*value) : -1);
}

} // namespace tovrika
