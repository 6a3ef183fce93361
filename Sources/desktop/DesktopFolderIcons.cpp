#include "desktop/DesktopFolderIcons.h"
#include "platform/Services.h"

namespace tovrika {

DesktopFolderIcons& DesktopFolderIcons::shared() {
    return platform::processWide<DesktopFolderIcons>();
}

} // namespace tovrika
