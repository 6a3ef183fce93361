#pragma once
// Addresses with the suite's own schemes, opened from outside while the suite runs.
#include <QStringList>
#include <functional>

namespace tovrika::platform {

class UrlEvents {
public:
    using Handler = std::function<void(const QStringList& urls)>;
    virtual ~UrlEvents() = default;
    // The running instance receives opened addresses here, as written (the scheme's case is kept), on the main thread, in the given order.
    virtual void setHandler(Handler handler) = 0;
    // A second start that only carries addresses hands them to the running instance. False when
    // no instance answered.
    virtual bool sendToRunningInstance(const QStringList& urls) = 0;
};

} // namespace tovrika::platform
