#pragma once
// The System page: windows, the file manager, power and the desktop panel's appearance; and the
// small page of settings for single applications.
#include "settings/DockAppearance.h"

#include <QObject>

class QWidget;

namespace tovrika {

class Settings;
class SettingsCheckboxes;

class SystemPage : public QObject {
public:
    SystemPage(Settings& settings, SettingsCheckboxes& checks) : checks_(checks), dock_(settings) {}

    QWidget* make();
    DockAppearance& dock() { return dock_; }

private:
    SettingsCheckboxes& checks_;
    DockAppearance dock_;
};

// The "Specific settings" page.
QWidget* makeSpecificPage(SettingsCheckboxes& checks);

} // namespace tovrika
