#pragma once
#include <QString>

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
    virtual void terminate() = 0;
};

} // namespace tovrika::platform
