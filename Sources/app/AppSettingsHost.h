#pragma once
#include <QString>

namespace tovrika {

// What both menu-bar delegates offer the settings window and the settings URL scheme. Callers
// find the host as the application's delegate.
class AppSettingsHost {
public:
    virtual ~AppSettingsHost() = default;
    // Writes the flag and starts or stops the feature behind it; unknown keys are ignored.
    virtual void applySetting(const QString& key, bool value) = 0;
    virtual void restartApp() = 0;
};

} // namespace tovrika
