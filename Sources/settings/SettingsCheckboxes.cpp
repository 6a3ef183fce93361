#include "settings/SettingsCheckboxes.h"
#include "app/AppSettingsHost.h"
#include "app/LoginItemManager.h"
#include "app/Settings.h"
#include "platform/LoginItems.h"
#include "platform/Services.h"
#include "settings/SettingsShared.h"

#include <QCheckBox>

namespace tovrika {

using K = Settings::Key;

namespace {

bool loginItemEnabled() {
    auto* items = platform::services().find<platform::LoginItems>();
    return items && items->status() == platform::LoginItems::Status::enabled;
}

} // namespace

bool SettingsCheckboxes::settingValue(const Settings& settings, const QString& key) {
    static const QHash<QString, bool> table = [] {
        QHash<QString, bool> t;
        for (K k :
             {K::languageSwitchEnabled, K::copyKeysEnabled, K::autoEnableOnLaunch, K::autoSwitchLayoutEnabled,
              K::punctuationRemapsEnabled, K::folderPeekEnabled, K::desktopFolderIconsEnabled,
              K::autoSnapMouseDragEnabled, K::fnNavigationRemapsEnabled, K::showDesktopHotkeyEnabled,
              K::pasteToFileEnabled, K::dictationEnabled, K::startAppleLogoEnabled,
              K::taskbarThumbnailsEnabled, K::taskbarMinimizeHidesEnabled, K::dirazireZadidurTrayEnabled,
              K::composerPanelEnabled, K::autoUpdateEnabled, K::showLayoutFlagEnabled})
            t.insert(Settings::rawName(k), true);
        for (K k : {K::sleepBlockerEnabled, K::invertMouseWheelEnabled, K::invertTrackpadScrollEnabled,
                    K::restoreWindowPositionsEnabled, K::oneCDoubleClickToF2Enabled,
                    K::closeButtonQuitsAppEnabled, K::taskbarEnabled, K::dockHiddenLockedEnabled,
                    K::stageStripOnRightEnabled, K::taskbarAutoHideEnabled, K::isolatedAppsModeEnabled})
            t.insert(Settings::rawName(k), false);
        return t;
    }();
    const auto found = table.constFind(key);
    if (found == table.constEnd()) return false;
    return settings.flag(*Settings::keyFromRaw(key), found.value());
}

QCheckBox* SettingsCheckboxes::make(const char* title, const QString& key) {
    // A title's "&" is a character, not a mnemonic ("Hide & lock the Dock").
    auto* box = new QCheckBox(settings_detail::localized(title).replace('&', QStringLiteral("&&")));
    box->setObjectName(key);
    QPointer<QCheckBox> guarded(box);
    QObject::connect(box, &QCheckBox::clicked, this, [this, guarded] {
        if (guarded) toggled(guarded);
    });
    checks_[key].append(box);
    return box;
}

QList<QCheckBox*> SettingsCheckboxes::checkboxes(const QString& key) const {
    QList<QCheckBox*> out;
    for (const auto& box : checks_.value(key))
        if (box) out.append(box);
    return out;
}

void SettingsCheckboxes::toggled(QCheckBox* sender) {
    const QString key = sender->objectName();
    if (key.isEmpty()) return;
    bool value = sender->isChecked();
    if (key == QLatin1String("loginItem")) {
        if (!LoginItemManager::setEnabled(value)) value = loginItemEnabled();
        sender->setChecked(value);
        return;
    }
    host_.applySetting(key, value);
    if (onToggled) onToggled(key);
}

void SettingsCheckboxes::refresh() {
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) {
        const bool value =
            it.key() == QLatin1String("loginItem") ? loginItemEnabled() : settingValue(settings_, it.key());
        for (const auto& box : it.value())
            if (box) box->setChecked(value);
    }
}

} // namespace tovrika
