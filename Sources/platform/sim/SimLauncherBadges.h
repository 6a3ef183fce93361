#pragma once
#include "platform/LauncherBadges.h"

namespace tovrika::platform::sim {

class SimLauncherBadges : public LauncherBadges {
public:
    QMap<QString, QString> badges() const override {
        ++reads;
        return entries;
    }
    QMap<QString, QString> entries;
    mutable int reads = 0;
};

} // namespace tovrika::platform::sim
