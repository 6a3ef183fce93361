#include "app/SuiteServices.h"
#include "platform/Services.h"

namespace tovrika {

SuiteServices& SuiteServices::shared() {
    if (auto* installed = platform::services().find<SuiteServices>()) return *installed;
    static SuiteServices none;
    return none;
}

} // namespace tovrika
