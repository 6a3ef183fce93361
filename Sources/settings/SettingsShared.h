#pragma once
// Helpers every file of the settings window shares.
#include <QCoreApplication>
#include <QString>

namespace tovrika::settings_detail {

inline QString localized(const char* text) {
    return QCoreApplication::translate("SettingsWindow", text);
}

} // namespace tovrika::settings_detail
