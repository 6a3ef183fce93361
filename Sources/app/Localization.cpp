#include "app/Localization.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace tovrika {

QStringList Localization::preferredLanguages(const platform::Defaults* defaults) {
    if (defaults) {
        QVariant v = defaults->object(QStringLiteral("AppleLanguages"));
        if (v.typeId() == QMetaType::QVariantList) {
            QStringList out;
            for (const QVariant& item : v.toList())
                if (item.typeId() == QMetaType::QString) out.append(item.toString());
            if (!out.isEmpty()) return out;
        }
    }
    return QLocale::system().uiLanguages();
}

QString Localization::interfaceLanguage(const platform::Defaults* defaults) {
    const QStringList langs = preferredLanguages(defaults);
    return !langs.isEmpty() && langs.first().startsWith(QLatin1String("ru")) ? QStringLiteral("ru")
                                                                             : QStringLiteral("en");
}

bool Localization::install(const platform::Defaults* defaults, const QString& resourcesPath) {
    const QString lang = interfaceLanguage(defaults);
    if (lang == QLatin1String("en") || resourcesPath.isEmpty()) return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("tovrika_") + lang, resourcesPath)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString Localization::languageName(const QString& code) {
    if (code == QLatin1String("ru")) return QCoreApplication::translate("tovrika::Localization", "Russian");
    return QCoreApplication::translate("tovrika::Localization", "English");
}

} // namespace tovrika
