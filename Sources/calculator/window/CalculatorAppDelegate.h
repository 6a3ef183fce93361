#pragma once
#include "app/ApplicationDelegate.h"

namespace tovrika {

// The stand-alone calculator's application delegate.
class CalculatorAppDelegate : public ApplicationDelegate {
public:
    CalculatorAppDelegate() = default;
    void applicationDidFinishLaunching() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override { return true; }
};

} // namespace tovrika
