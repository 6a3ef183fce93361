#pragma once
#include "platform/LoginItems.h"

namespace tovrika::platform::sim {

class SimLoginItems : public LoginItems {
public:
    Status status() const override { return status_; }
    QString registerMainApp() override {
        ++registrations;
        if (!failWith.isEmpty()) return failWith;
        status_ = Status::enabled;
        return {};
    }
    QString unregisterMainApp() override {
        ++unregistrations;
        if (!failWith.isEmpty()) return failWith;
        status_ = Status::notRegistered;
        return {};
    }

    void setStatus(Status s) { status_ = s; }
    QString failWith; // non-empty: every change fails with this description
    int registrations = 0;
    int unregistrations = 0;

private:
    Status status_ = Status::notRegistered;
};

} // namespace tovrika::platform::sim
