#include "taskbar/ShowDesktop.h"

namespace tovrika {
namespace {
bool showing = false;
}

void ShowDesktop::toggle() { showing = !showing; }
bool ShowDesktop::isShowing() { return showing; }

} // namespace tovrika
