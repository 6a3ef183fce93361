#include "taskbar/ShowDesktop.h"
#include "platform/Services.h"

namespace tovrika {
namespace {
struct State {
    bool showing = false;
};
State& state() {
    return platform::processWide<State>();
}
} // namespace

void ShowDesktop::toggle() {
    state().showing = !state().showing;
}
bool ShowDesktop::isShowing() {
    return state().showing;
}

} // namespace tovrika
