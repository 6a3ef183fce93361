#include "calculator/window/CalculatorAppDelegate.h"
#include "platform/ApplicationHost.h"
#include "platform/Services.h"

namespace tovrika {

void CalculatorAppDelegate::applicationDidFinishLaunching() {
    platform::service<platform::ApplicationHost>().activate();
}

} // namespace tovrika
