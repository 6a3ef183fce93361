#include "app/AppMode.h"
#include "app/AppRole.h"
#include "platform/Bundle.h"
#include "platform/Services.h"

#include <atomic>

namespace tovrika {
namespace {
std::atomic<int> testOverride{-1};

bool computeIsSwitcher() {
    auto* bundle = platform::services().find<platform::Bundle>();
    return bundle && infoBoolIsTrue(bundle->infoDictionary(), "QuorrinApp");
}
} // namespace

bool AppMode::isSwitcher() {
    int o = testOverride.load(std::memory_order_relaxed);
    if (o >= 0) return o == 1;
    static const bool value = computeIsSwitcher(); // first use wins; later readers see the cache
    return value;
}

void AppMode::overrideForTesting(std::optional<bool> value) {
    testOverride.store(value ? int(*value) : -1);
}

} // namespace tovrika
