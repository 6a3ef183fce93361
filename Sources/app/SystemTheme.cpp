#include "app/SystemTheme.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"

namespace tovrika {

bool SystemTheme::isDark(const platform::Defaults* defaults) {
    if (!defaults) return false;
    QVariant v = defaults->object(QStringLiteral("AppleInterfaceStyle"));
    if (v.typeId() != QMetaType::QString) return false;
    return v.toString().toLower().contains(QLatin1String("dark"));
}

platform::ObserverToken SystemTheme::observe(platform::DistributedNotifications& center,
                                             platform::Scheduler& scheduler, std::function<void()> handler) {
    // The scheduler goes with the centre's world, so it is there whenever the centre posts.
    return center.addObserver(
        themeChanged, [handler, scheduler = &scheduler](const QString&, const QString&, const QVariantMap&) {
            scheduler->async(handler);
        });
}

void SystemTheme::removeObserver(platform::DistributedNotifications* center, platform::ObserverToken token) {
    if (center) center->removeObserver(token);
}

} // namespace tovrika
