#include "app/SystemTheme.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

namespace tovrika {

bool SystemTheme::isDark() {
    auto* defaults = platform::services().find<platform::Defaults>();
    if (!defaults) return false;
    QVariant v = defaults->object(QStringLiteral("AppleInterfaceStyle"));
    if (v.typeId() != QMetaType::QString) return false;
    return v.toString().toLower().contains(QLatin1String("dark"));
}

platform::ObserverToken SystemTheme::observe(std::function<void()> handler) {
    auto& center = platform::service<platform::DistributedNotifications>();
    return center.addObserver(themeChanged, [handler](const QString&, const QString&, const QVariantMap&) {
        platform::service<platform::Scheduler>().async(handler);
    });
}

void SystemTheme::removeObserver(platform::ObserverToken token) {
    if (auto* center = platform::services().find<platform::DistributedNotifications>())
        center->removeObserver(token);
}

} // namespace tovrika
