#pragma once
#include "app/ApplicationDelegate.h"

namespace tovrika {

// The application object (`app`, one made by main()): holds the delegate and runs the main loop.
// The Qt application instance must exist before run().
class Application {
public:
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    ApplicationDelegate* delegate() const { return delegate_; }
    // Delivers did-finish-launching on the first loop turn, then runs the loop until quit.
    int run();
    void terminate();

private:
    ApplicationDelegate* delegate_ = nullptr;
    bool terminating_ = false;
};

} // namespace tovrika
