#pragma once
#include "app/ApplicationDelegate.h"

namespace tovrika {

// The full suite's application delegate.
class AppDelegate : public ApplicationDelegate {
public:
    AppDelegate() = default;
    void applicationDidFinishLaunching() override;
};

} // namespace tovrika
