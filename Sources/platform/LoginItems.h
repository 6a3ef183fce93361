#pragma once
// Starting the suite when the user logs in (an XDG autostart entry on Linux).
#include <QString>

namespace tovrika::platform {

class LoginItems {
public:
    enum class Status { notRegistered, enabled };
    virtual ~LoginItems() = default;
    virtual Status status() const = 0;
    // Both return an empty text on success, else the error's description.
    virtual QString registerMainApp() = 0;
    virtual QString unregisterMainApp() = 0;
};

} // namespace tovrika::platform
