#pragma once
// Helpers every file of the settings window shares.
#include <QCoreApplication>
#include <QString>

namespace tovrika::settings_detail {

inline QString localized(const char* text) {
    return QCoreApplication::translate("SettingsWindow", text);
}

// Set on a row this system cannot act on: it shows off, whatever the stored setting says.
inline constexpr const char* unsupportedProperty = "tovrikaUnsupported";

} // namespace tovrika::settings_detail
