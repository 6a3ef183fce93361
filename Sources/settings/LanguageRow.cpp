#include "settings/LanguageRow.h"
#include "app/AppSettingsHost.h"
#include "app/Settings.h"
#include "settings/SettingsShared.h"
#include "settings/SettingsWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace tovrika {

using settings_detail::localized;

const std::vector<LanguageRow::Language>& LanguageRow::languages() {
    static const std::vector<Language> list = {
        {"system", QT_TRANSLATE_NOOP("SettingsWindow", "System")},
        {"ru", "Русский"},
        {"en", "English"},
        {"de", "Deutsch"},
        {"fr", "Français"},
        {"es", "Español"},
        {"it", "Italiano"},
        {"kk", "Қазақша"},
        {"zh-Hans", "中文"},
        {"pt", "Português"},
        {"ko", "한국어"},
        {"be", "Беларуская"},
        {"uk", "Українська"},
        {"ar", "العربية"},
        {"tr", "Türkçe"},
        {"ja", "日本語"},
    };
    return list;
}

QWidget* LanguageRow::make() {
    QHBoxLayout* row = settings_ui::rowStack();
    row->addWidget(settings_ui::rowLabel(QT_TRANSLATE_NOOP("SettingsWindow", "Language:")));
    auto* popup = new QComboBox;
    popup->setObjectName("languagePopup");
    const QString stored = settings_.appLanguage();
    int selected = 0;
    for (std::size_t i = 0; i < languages().size(); ++i) {
        const Language& l = languages()[i];
        popup->addItem(i == 0 ? localized(l.title) : QString::fromUtf8(l.title));
        if (stored == QLatin1String(l.code)) selected = int(i);
    }
    popup->setCurrentIndex(selected);
    QObject::connect(popup, &QComboBox::activated, this, [this](int index) { languageChanged(index); });
    popup_ = popup;
    row->addWidget(popup);
    return settings_ui::wrapRow(row);
}

void LanguageRow::languageChanged(int index) {
    if (index < 0 || index >= int(languages().size())) return;
    const QString code = QString::fromLatin1(languages()[index].code);
    if (code == settings_.appLanguage()) return;
    settings_.applyAppLanguage(code);
    host_.restartApp();
}

} // namespace tovrika
