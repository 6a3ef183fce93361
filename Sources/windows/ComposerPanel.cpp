#include "windows/ComposerPanel.h"
#include "platform/Services.h"

namespace tovrika {

ComposerPanel& ComposerPanel::shared() {
    return platform::processWide<ComposerPanel>();
}

} // namespace tovrika
