#include "windows/MinimizeToPanel.h"

namespace tovrika {

// Finding the button under the point needs other applications' elements, which arrive with the
// window-management work; until then no click is taken.
bool MinimizeToPanel::handleMouseDown(QPointF) {
    return false;
}

} // namespace tovrika
