#pragma once
// Locking the screen and ending the session. Each answers whether the request was accepted.
namespace tovrika::platform {

class SessionPower {
public:
    virtual ~SessionPower() = default;
    virtual bool lockScreen() = 0;
    virtual bool logOut() = 0;
    virtual bool restart() = 0;
    virtual bool shutDown() = 0;
};

} // namespace tovrika::platform
