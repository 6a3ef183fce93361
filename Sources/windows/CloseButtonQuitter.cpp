#include "windows/CloseButtonQuitter.h"

namespace tovrika {

// Needs other applications' elements (window-management work); until then the click only passes.
void CloseButtonQuitter::handleMouseDown(QPointF) {}

} // namespace tovrika
