#pragma once
#include "platform/ApplicationHost.h"
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tovrika {

enum class AppRole { webApp, calculator, switcher, suite };

QString appRoleName(AppRole role);

// True when the dictionary exists and holds `key` as a Boolean equal to true.
bool infoBoolIsTrue(const std::optional<QVariantMap>& info, const QString& key);

// Picks the role from the information dictionary, first match wins: a string under TovrikaWebAppURL,
// OstrevanCalculatorApp true, then the edition switch (`isSwitcher`).
AppRole chooseRole(const std::optional<QVariantMap>& info, bool isSwitcher);

platform::ActivationPolicy activationPolicyFor(AppRole role);

} // namespace tovrika
