#pragma once
// Addresses with the suite's own schemes, opened from outside while the suite runs.
#include <QStringList>
#include <functional>

namespace tovrika::platform {

class UrlEvents {
public:
    using Handler = std::function<void(const QStringList& urls)>;
    enum class Claim {
        claimed,     // this process is now the running instance
        heldByOther, // another process is: this start must neither run nor end it
        unavailable, // nothing to claim through (no session bus); the start goes on alone
    };
    virtual ~UrlEvents() = default;
    // Claims the one running instance for this process. Addresses that arrive before a handler
    // is set are kept for it.
    virtual Claim claimInstance() = 0;
    // The running instance receives opened addresses here, as written (the scheme's case is kept), on the
    // main thread, in the given order.
    virtual void setHandler(Handler handler) = 0;
    // A second start that only carries addresses hands them to the running instance. False when
    // no instance answered.
    virtual bool sendToRunningInstance(const QStringList& urls) = 0;
};

} // namespace tovrika::platform
