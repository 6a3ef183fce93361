#pragma once
// The registry that binds every checkbox of the settings window to a settings key. A click never
// writes the flag itself: it hands the key to the edition's AppSettingsHost, and the store's change
// notification brings every box back in line.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;

namespace tovrika {

namespace platform {
class LoginItems;
}

class AppSettingsHost;
class Settings;

class SettingsCheckboxes : public QObject {
public:
    // `loginItems` tell whether the login item is on (none: the box shows off).
    SettingsCheckboxes(Settings& settings, AppSettingsHost& host, platform::LoginItems* loginItems)
        : settings_(settings), host_(host), loginItems_(loginItems) {}

    // The Boolean a settings key name shows in the window; false for every other name.
    static bool settingValue(const Settings& settings, const QString& key);

    QCheckBox* make(const char* title, const QString& key);
    QList<QCheckBox*> checkboxes(const QString& key) const;
    QStringList keys() const { return checks_.keys(); }
    void toggled(QCheckBox* sender);
    // Sets every box from the store (and "loginItem" from the login items).
    void refresh();

    // Runs after the user switched `key` through its box.
    std::function<void(const QString& key)> onToggled;

private:
    Settings& settings_;
    AppSettingsHost& host_;
    platform::LoginItems* loginItems_;
    QHash<QString, QList<QPointer<QCheckBox>>> checks_;
};

} // namespace tovrika
