#pragma once
#include "platform/UrlEvents.h"

namespace tovrika::platform::sim {

// Tests open addresses with deliver(); a second instance's hand-over is recorded.
class SimUrlEvents : public UrlEvents {
public:
    Claim claimInstance() override {
        if (instanceRunning) return Claim::heldByOther;
        instanceRunning = true;
        return Claim::claimed;
    }
    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    bool sendToRunningInstance(const QStringList& urls) override {
        if (!instanceRunning) return false;
        sent.append(urls);
        return true;
    }
    void deliver(const QStringList& urls) {
        if (handler_) handler_(urls);
    }
    bool hasHandler() const { return bool(handler_); }

    bool instanceRunning = false;
    QList<QStringList> sent;

private:
    Handler handler_;
};

} // namespace tovrika::platform::sim
