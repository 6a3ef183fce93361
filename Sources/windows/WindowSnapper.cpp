#include "windows/WindowSnapper.h"
#include "platform/Services.h"

namespace tovrika {
namespace {
struct State {
    std::optional<WindowSnapper::Position> last;
};
State& state() {
    return platform::processWide<State>();
}
} // namespace

void WindowSnapper::snapFocusedWindow(Position position) {
    state().last = position;
}
std::optional<WindowSnapper::Position> WindowSnapper::lastRequested() {
    return state().last;
}

} // namespace tovrika
