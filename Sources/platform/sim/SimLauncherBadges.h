#pragma once
#include "platform/LauncherBadges.h"

namespace tovrika::platform::sim {

class SimLauncherBadges : public LauncherBadges {
public:
    QMap<QString, QString> badges() const override {
        ++reads;
        return entries;
    }
    bool announcesChanges() const override { return announces; }
    // Sets the badges and, when announcing, tells the observers.
    void change(QMap<QString, QString> now) {
        entries = std::move(now);
        if (announces) notifyChanged();
    }
    QMap<QString, QString> entries;
    bool announces = false;
    mutable int reads = 0;
};

} // namespace tovrika::platform::sim
