#include "windows/WindowSnapper.h"

namespace tovrika {
namespace {
std::optional<WindowSnapper::Position> last;
}

void WindowSnapper::snapFocusedWindow(Position position) { last = position; }
std::optional<WindowSnapper::Position> WindowSnapper::lastRequested() { return last; }

} // namespace tovrika
