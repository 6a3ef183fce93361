#pragma once
// The System page: windows, the file manager, power and the desktop panel's appearance; and the
// small page of settings for single applications.
#include "settings/DockAppearance.h"

#include <QObject>

class QWidget;

namespace tovrika {

namespace platform {
class Processes;
}

class Settings;
class SettingsCheckboxes;

class SystemPage : public QObject {
public:
    // `processes` run the desktop panel's preferences tool (none: its rows are off).
    SystemPage(Settings& settings, SettingsCheckboxes& checks, platform::Processes* processes)
        : checks_(checks), processes_(processes), dock_(settings, processes) {}

    QWidget* make();
    DockAppearance& dock() { return dock_; }

private:
    SettingsCheckboxes& checks_;
    platform::Processes* processes_;
    DockAppearance dock_;
};

// The "Specific settings" page.
QWidget* makeSpecificPage(SettingsCheckboxes& checks);

} // namespace tovrika
