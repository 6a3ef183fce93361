#include "settings/GeneralPage.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "platform/Workspace.h"
#include "settings/SettingsCheckboxes.h"
#include "settings/SettingsWidgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tovrika {

using K = Settings::Key;
using namespace settings_ui;

QWidget* GeneralPage::make() {
    auto* page = new QWidget;
    QVBoxLayout* stack = pageStack(page);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Language")));
    stack->addWidget(language_.make());
    spacer(stack, 20);
    if (!AppMode::isSwitcher()) {
        addDictation(stack);
        spacer(stack, 20);
        addWindowsHabits(stack);
    } else {
        addLayoutSwitching(stack);
    }
    spacer(stack, 20);
    addOther(stack);
    if (AppMode::isSwitcher()) addFullSuitePointer(stack);
    return scrollWrap(page);
}

void GeneralPage::addDictation(QVBoxLayout* stack) {
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Text dictation")));
    stack->addWidget(
        checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Dictate text (Ctrl+Shift+~)"), "dictationEnabled"));
    dictationModel_.addTo(stack);
}

void GeneralPage::addWindowsHabits(QVBoxLayout* stack) {
    struct Row {
        const char* title;
        K key;
    };
    static const Row habits[] = {
        {QT_TRANSLATE_NOOP("SettingsWindow", "Close button (✕) on last window → quit app (Windows-style)"),
         K::closeButtonQuitsAppEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Super+Shift → switch language"), K::languageSwitchEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow",
                           "Ctrl or Fn + X/C/V/Z/B/I/U/N/Q → the program's shortcut (copy, paste, undo…)"),
         K::copyKeysEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow",
                           "Punctuation: double-tap Shift or Fn + // → , (and ,, → ,, .. → .)"),
         K::punctuationRemapsEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Fn + ⌫ → Del,  Fn + ↑/↓ → Home/End,  Fn + ←/→ → PgUp/PgDn"),
         K::fnNavigationRemapsEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Alt+D → show desktop (Win+D)"), K::showDesktopHotkeyEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Invert mouse wheel scroll"), K::invertMouseWheelEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Invert trackpad scroll direction"),
         K::invertTrackpadScrollEnabled},
    };
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Porting Windows standards")));
    const bool fnRemaps = fnRemapsApply(taps_);
    for (const Row& r : habits) {
        QCheckBox* box = checks_.make(r.title, Settings::rawName(r.key));
        stack->addWidget(box);
        if (!fnRemaps && (r.key == K::copyKeysEnabled || r.key == K::fnNavigationRemapsEnabled))
            stack->addWidget(markUnsupported(box, fnRemapUnsupportedReason));
    }
}

void GeneralPage::addLayoutSwitching(QVBoxLayout* stack) {
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Switching the layout")));
    stack->addWidget(checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Super+Shift → switch language"),
                                  "languageSwitchEnabled"));
    stack->addWidget(checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Auto-switch layout (EN ↔ RU)"),
                                  "autoSwitchLayoutEnabled"));
    stack->addWidget(hintLabel(QT_TRANSLATE_NOOP("SettingsWindow",
                                                 "Super+\\ or Super+ё converts the selection or the last "
                                                 "word; a double-tap of Shift turns auto-switch on "
                                                 "and off.")));
    spacer(stack, 20);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Menu bar icon")));
    stack->addWidget(checks_.make(
        QT_TRANSLATE_NOOP("SettingsWindow", "Show the current layout flag instead of the QN badge"),
        "showLayoutFlagEnabled"));
}

void GeneralPage::addOther(QVBoxLayout* stack) {
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Other")));
    stack->addWidget(checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Launch at login"), "loginItem"));
    stack->addWidget(
        checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Auto-enable on launch"), "autoEnableOnLaunch"));
    stack->addWidget(checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Automatically check for updates"),
                                  "autoUpdateEnabled"));
    auto* check = pushButton(QT_TRANSLATE_NOOP("SettingsWindow", "Check for updates…"), this, [this] {
        if (checkForUpdates_) checkForUpdates_();
    });
    check->setObjectName("checkNow");
    stack->addWidget(check);
}

void GeneralPage::addFullSuitePointer(QVBoxLayout* stack) {
    spacer(stack, 16);
    stack->addWidget(hintLabel(QT_TRANSLATE_NOOP(
        "SettingsWindow",
        "Quorrin is free. Everything else — the taskbar, dictation, screenshots, the calculator "
        "and the Windows habits — lives in Ostrevan Tovrika.")));
    auto* open = pushButton(QT_TRANSLATE_NOOP("SettingsWindow", "Open the Ostrevan Tovrika page"), this,
                            [this] { openTovrikaPage(); });
    open->setObjectName("openTovrikaPage");
    stack->addWidget(open);
}

void GeneralPage::openTovrikaPage() {
    const QUrl url(QString::fromLatin1(productPage));
    if (!url.isValid()) return;
    workspace_.openUrl(url);
}

} // namespace tovrika
