#pragma once
#include "platform/SessionInstances.h"

namespace tovrika::platform::linux_backend {

// Owners of well-known names on the session bus; nothing runs when no session bus is reachable.
// A sole owner answers Activate on its /SessionInstance object.
class DBusSessionInstances : public SessionInstances {
public:
    std::optional<qint64> owner(const QString& identifier) const override;
    void claim(const QString& identifier) override;
    SoleClaim claimSole(const QString& identifier, std::function<void()> onActivate) override;
    bool activateOwner(const QString& identifier, QString* error = nullptr) override;
};

} // namespace tovrika::platform::linux_backend
