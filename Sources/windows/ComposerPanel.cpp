#include "windows/ComposerPanel.h"

namespace tovrika {

ComposerPanel& ComposerPanel::shared() {
    static ComposerPanel panel;
    return panel;
}

} // namespace tovrika
