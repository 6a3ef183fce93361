#pragma once
#include "app/ApplicationDelegate.h"

namespace tovrika {

// The switcher-only edition's application delegate.
class SwitcherAppDelegate : public ApplicationDelegate {
public:
    SwitcherAppDelegate() = default;
    void applicationDidFinishLaunching() override;
};

} // namespace tovrika
