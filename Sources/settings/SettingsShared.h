#pragma once
// Helpers every file of the settings window shares.
#include "app/AppSettingsHost.h"
#include "app/Application.h"

#include <QCoreApplication>
#include <QString>

namespace tovrika::settings_detail {

inline QString localized(const char* text) {
    return QCoreApplication::translate("SettingsWindow", text);
}

// The running edition's settings host, if its delegate is one.
inline AppSettingsHost* host() {
    return dynamic_cast<AppSettingsHost*>(Application::shared().delegate());
}

} // namespace tovrika::settings_detail
