#pragma once
#include "app/ApplicationDelegate.h"

namespace tovrika {

// The generated web app's application delegate.
class WebAppDelegate : public ApplicationDelegate {
public:
    WebAppDelegate() = default;
    void applicationDidFinishLaunching() override;
};

} // namespace tovrika
