#include "settings/AutoSwitchPage.h"
#include "app/Settings.h"
#include "settings/SettingsCheckboxes.h"
#include "settings/SettingsWidgets.h"
#include "settings/WordListEditor.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace tovrika {

using K = Settings::Key;
using namespace settings_ui;

AutoSwitchPage::AutoSwitchPage(Settings& settings, SettingsCheckboxes& checks)
    : settings_(settings), checks_(checks) {}

AutoSwitchPage::~AutoSwitchPage() = default;

QWidget* AutoSwitchPage::make() {
    auto* page = new QWidget;
    QVBoxLayout* stack = pageStack(page);
    wordEditors_.clear();
    stack->addWidget(checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Auto-switch layout (EN ↔ RU)"),
                                  "autoSwitchLayoutEnabled"));
    struct ListRow {
        const char* header;
        const char* hint;
        K key;
        void (Settings::*save)(const QStringList&);
    };
    static const ListRow lists[] = {
        {QT_TRANSLATE_NOOP("SettingsWindow", "Always Russian layout"),
         QT_TRANSLATE_NOOP("SettingsWindow", "Words that must always be Russian:"), K::forcedRussianWords,
         &Settings::setForcedRussianWords},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Always English layout"),
         QT_TRANSLATE_NOOP("SettingsWindow", "Words that must always be English:"), K::forcedEnglishWords,
         &Settings::setForcedEnglishWords},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Never switch layout"),
         QT_TRANSLATE_NOOP("SettingsWindow", "Words the auto-switch must never touch:"), K::neverSwitchWords,
         &Settings::setNeverSwitchWords},
    };
    Settings* settings = &settings_;
    for (const ListRow& list : lists) {
        spacer(stack, 16);
        stack->addWidget(sectionHeader(list.header));
        stack->addWidget(hintLabel(list.hint));
        const QString key = Settings::rawName(list.key);
        auto save = list.save;
        auto editor = std::make_unique<WordListEditor>(
            500, [settings, key] { return settings->read(key).toStringList(); },
            [settings, save](const QStringList& words) { (settings->*save)(words); });
        editor->container()->setObjectName(key);
        stack->addWidget(editor->container());
        wordEditors_.push_back(std::move(editor));
    }
    return scrollWrap(page);
}

} // namespace tovrika
