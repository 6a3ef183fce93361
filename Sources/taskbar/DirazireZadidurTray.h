#pragma once
#include <QString>

namespace tovrika {

// The bridge to the separate VPN client: a query, a state message and a command message over
// distributed notifications.
class DirazireZadidurTray {
public:
    static constexpr const char* queryName = "zar.izividoredazazi.tray.query";
    static DirazireZadidurTray& shared();
    // Asks the client for its state (no object, no user information).
    void postQuery();
};

} // namespace tovrika
