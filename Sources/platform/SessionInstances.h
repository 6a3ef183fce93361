#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace tovrika::platform {

// The editions of the suite running in this login session. A running edition owns a well-known
// name, its bundle identifier, on the session bus, which is the session's own: copies that the same
// user runs on another display are on another bus and are never seen here.
class SessionInstances {
public:
    virtual ~SessionInstances() = default;
    // The process that owns the edition's name in this session, or nothing.
    virtual std::optional<qint64> owner(const QString& identifier) const = 0;
    // Takes the edition's name for this process, as soon as whoever holds it lets it go.
    virtual void claim(const QString& identifier) = 0;

    // One copy per session: takes the name only when it is free. While this process holds it,
    // `onActivate` runs whenever another start asks it to come to the front.
    enum class SoleClaim { taken, heldByOther, noSession };
    virtual SoleClaim claimSole(const QString& identifier, std::function<void()> onActivate) = 0;
    // Asks the name's owner to come to the front; true once it answered. `error` says why not.
    virtual bool activateOwner(const QString& identifier, QString* error = nullptr) = 0;
};

} // namespace tovrika::platform
