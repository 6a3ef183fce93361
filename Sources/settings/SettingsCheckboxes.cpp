#include "settings/SettingsCheckboxes.h"
#include "app/AppSettingsHost.h"
#include "app/FeatureSwitchList.h"
#include "app/LoginItemManager.h"
#include "app/Settings.h"
#include "platform/LoginItems.h"
#include "settings/SettingsShared.h"

#include <QCheckBox>

namespace tovrika {

namespace {

bool loginItemEnabled(const platform::LoginItems* items) {
    return items && items->status() == platform::LoginItems::Status::enabled;
}

} // namespace

bool SettingsCheckboxes::settingValue(const Settings& settings, const QString& key) {
    const auto parsed = Settings::keyFromRaw(key);
    if (!parsed || !findFeatureSwitch(*parsed)) return false;
    return settings.flag(*parsed);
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
        // Without login items the box stays off.
        if (!loginItems_ || !LoginItemManager::setEnabled(*loginItems_, value))
            value = loginItemEnabled(loginItems_);
        sender->setChecked(value);
        return;
    }
    host_.applySetting(key, value);
    if (onToggled) onToggled(key);
}

void SettingsCheckboxes::refresh() {
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) {
        const bool value = it.key() == QLatin1String("loginItem") ? loginItemEnabled(loginItems_)
                                                                  : settingValue(settings_, it.key());
        for (const auto& box : it.value())
            if (box) box->setChecked(value && !box->property(settings_detail::unsupportedProperty).toBool());
    }
}

} // namespace tovrika
