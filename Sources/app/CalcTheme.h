#pragma once
// The calculator theme as stored in the settings: "system", "light" or "dark".
#include <QString>
#include <optional>

namespace tovrika {

enum class CalcTheme { system, light, dark };

inline QString calcThemeRawValue(CalcTheme t) {
    switch (t) {
    case CalcTheme::system:
        return QStringLiteral("system");
    case CalcTheme::light:
        return QStringLiteral("light");
    case CalcTheme::dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

// Exact, case-sensitive match of the raw value.
inline std::optional<CalcTheme> calcThemeFromRaw(const QString& raw) {
    if (raw == QLatin1String("system")) return CalcTheme::system;
    if (raw == QLatin1String("light")) return CalcTheme::light;
    if (raw == QLatin1String("dark")) return CalcTheme::dark;
    return std::nullopt;
}

} // namespace tovrika
