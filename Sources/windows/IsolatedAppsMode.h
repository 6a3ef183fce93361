#pragma once

namespace tovrika {

// Minimises other applications' windows when an application is activated.
class IsolatedAppsMode {
public:
    static IsolatedAppsMode& shared();
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

private:
    bool enabled_ = false;
};

} // namespace tovrika
