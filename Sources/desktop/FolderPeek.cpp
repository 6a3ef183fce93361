#include "desktop/FolderPeek.h"

namespace tovrika {

FolderPeek& FolderPeek::shared() {
    static FolderPeek instance;
    return instance;
}

} // namespace tovrika
