#pragma once
#include <QString>
#include <QStringList>

namespace tovrika {

namespace platform {
class Defaults;
}

// Picks the interface language and installs the Russian table from the bundle's resources.
struct Localization {
    Localization() = delete;
    // The preferred languages: the application's "AppleLanguages" override in `defaults` when set,
    // else the system's interface languages.
    static QStringList preferredLanguages(const platform::Defaults* defaults);
    // "ru" when the first preferred language begins with "ru", otherwise "en".
    static QString interfaceLanguage(const platform::Defaults* defaults);
    // Loads "<resources>/tovrika_<lang>.qm" into the running application. False when English is
    // chosen or the table is missing.
    static bool install(const platform::Defaults* defaults, const QString& resourcesPath);
    // Language names for the settings window's language row.
    static QString languageName(const QString& code);
};

} // namespace tovrika
