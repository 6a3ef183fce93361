#include "app/AppRole.h"

namespace tovrika {

QString appRoleName(AppRole role) {
    switch (role) {
    case AppRole::webApp:
        return "webapp";
    case AppRole::calculator:
        return "calculator";
    case AppRole::switcher:
        return "switcher";
    case AppRole::suite:
        return "suite";
    }
    return "suite";
}

bool infoBoolIsTrue(const std::optional<QVariantMap>& info, const QString& key) {
    if (!info) return false;
    QVariant v = info->value(key);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

AppRole chooseRole(const std::optional<QVariantMap>& info, bool isSwitcher) {
    if (info && info->value("TovrikaWebAppURL").typeId() == QMetaType::QString) return AppRole::webApp;
    if (infoBoolIsTrue(info, "OstrevanCalculatorApp")) return AppRole::calculator;
    return isSwitcher ? AppRole::switcher : AppRole::suite;
}

platform::ActivationPolicy activationPolicyFor(AppRole role) {
    return (role == AppRole::webApp || role == AppRole::calculator) ? platform::ActivationPolicy::Regular
                                                                    : platform::ActivationPolicy::Accessory;
}

} // namespace tovrika
