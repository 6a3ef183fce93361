#pragma once
#include <QString>
#include <QtGlobal>
#include <algorithm>

namespace tovrika::platform {

enum class ActivationPolicy { Regular, Accessory, Prohibited };

inline const char* activationPolicyName(ActivationPolicy p) {
    switch (p) {
    case ActivationPolicy::Regular:
        return "regular";
    case ActivationPolicy::Accessory:
        return "accessory";
    case ActivationPolicy::Prohibited:
        return "prohibited";
    }
    return "?";
}

// The application object's platform side: activation policy, activation, termination.
class ApplicationHost {
public:
    virtual ~ApplicationHost() = default;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    virtual void activate() = 0;
    // Ends the main loop; the program then exits with `exitStatus`.
    virtual void terminate(int exitStatus = 0) = 0;

    // The holders that need the regular policy (Dock icon and application menu) while the program
    // otherwise runs as an accessory. The first hold switches to regular; the count never goes
    // below 0, and at 0 the accessory policy comes back (also for a release at 0).
    qint64 regularPolicyHolds() const { return regularHolds_; }
    void holdRegularPolicy() {
        if (regularHolds_++ == 0) setActivationPolicy(ActivationPolicy::Regular);
    }
    void releaseRegularPolicy() {
        regularHolds_ = std::max<qint64>(0, regularHolds_ - 1);
        if (regularHolds_ == 0) setActivationPolicy(ActivationPolicy::Accessory);
    }

private:
    qint64 regularHolds_ = 0; // main thread only, as the policy itself
};

} // namespace tovrika::platform
