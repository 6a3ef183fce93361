#include "desktop/FolderPeek.h"
#include "platform/Services.h"

namespace tovrika {

FolderPeek& FolderPeek::shared() {
    return platform::processWide<FolderPeek>();
}

} // namespace tovrika
