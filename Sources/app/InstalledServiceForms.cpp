// The forms without services of the app folder's helpers. Callers in other folders that are not
// yet handed the services use these; each looks its service up and hands on to the form that
// takes it, so the behaviour lives in one place.
#include "app/DockPresence.h"
#include "app/Localization.h"
#include "app/LoginItemManager.h"
#include "app/SystemTheme.h"
#include "platform/ApplicationHost.h"
#include "platform/Defaults.h"
#include "platform/LoginItems.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

namespace tovrika {

bool SystemTheme::isDark() {
    return isDark(platform::services().find<platform::Defaults>());
}

platform::ObserverToken SystemTheme::observe(std::function<void()> handler) {
    return observe(platform::service<platform::DistributedNotifications>(),
                   platform::service<platform::Scheduler>(), std::move(handler));
}

void SystemTheme::removeObserver(platform::ObserverToken token) {
    removeObserver(platform::services().find<platform::DistributedNotifications>(), token);
}

QString Localization::interfaceLanguage() {
    return interfaceLanguage(platform::services().find<platform::Defaults>());
}

bool LoginItemManager::setEnabled(bool enabled) {
    return setEnabled(platform::service<platform::LoginItems>(), enabled);
}

qint64 DockPresence::count() {
    return count(platform::service<platform::ApplicationHost>());
}

void DockPresence::acquire() {
    acquire(platform::service<platform::ApplicationHost>());
}

void DockPresence::release() {
    release(platform::service<platform::ApplicationHost>());
}

} // namespace tovrika
