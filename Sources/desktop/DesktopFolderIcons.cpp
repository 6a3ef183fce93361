#include "desktop/DesktopFolderIcons.h"

namespace tovrika {

DesktopFolderIcons& DesktopFolderIcons::shared() {
    static DesktopFolderIcons instance;
    return instance;
}

} // namespace tovrika
