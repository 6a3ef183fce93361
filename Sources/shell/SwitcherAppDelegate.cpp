#include "shell/SwitcherAppDelegate.h"
#include "api/ShellActions.h"
#include "app/LoginItemManager.h"
#include "app/MenuText.h"
#include "app/Settings.h"
#include "keyboard/EventTap.h"
#include "keyboard/LanguageSwitcher.h"
#include "keyboard/LayoutFlag.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/LoginItems.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "settings/SettingsWindow.h"
#include "shell/FeatureSwitches.h"
#include "shell/HotkeyTable.h"
#include "ui/Emblem.h"
#include "ui/MainMenu.h"
#include "updates/UpdateManager.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace tovrika {

using K = Settings::Key;
using namespace platform;

namespace {

QString localized(const char* text) {
    return QCoreApplication::translate("SwitcherAppDelegate", text);
}
Scheduler& scheduler() {
    return service<Scheduler>();
}
bool loginItemEnabled() {
    auto* items = services().find<LoginItems>();
    return items && items->status() == LoginItems::Status::enabled;
}

bool messageBox(const QString& message, const QString& informative, const QString& first,
                const QString& second) {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(informative);
    QPushButton* one = box.addButton(first, QMessageBox::AcceptRole);
    box.addButton(second, QMessageBox::RejectRole);
    box.setDefaultButton(one);
    box.exec();
    return box.clickedButton() == one;
}

} // namespace

SwitcherAppDelegate::SwitcherAppDelegate(Settings& settings, ShellActions& shell, EventTapHooks& hooks,
                                         const KeyboardServices& keyboard, MainMenu& mainMenu)
    : alert(messageBox), statusClicks_(scheduler(), services().find<StatusBar>()), settings_(settings),
      shell_(shell), mainMenu_(mainMenu), presence_(keyboard.presence),
      tapStarter_(settings, keyboard, &hooks,
                  {"Quorrin: event tap started",
                   "Quorrin: no Accessibility permission yet — waiting for the grant",
                   "Quorrin: Accessibility granted — event tap started",
                   "Quorrin: keyboard hooks are not supported in this session (%1): the layout is not "
                   "switched"}) {}

SwitcherAppDelegate::~SwitcherAppDelegate() = default;

bool SwitcherAppDelegate::flag(K key) const {
    return settings_.flag(key);
}

void SwitcherAppDelegate::applicationDidFinishLaunching() {
    launch::logLaunchAndCleanUp("Quorrin");
    buildMainMenu();
    shell_.startUpdateManager();
    autoEnableSwitches(settings_, switcherEdition);
    setupStatusItem();
    startEventTap();
    warnIfTovrikaRunning();
    QPointer<SwitcherAppDelegate> self(this);
    settings_.observeChanges([self] {
        if (self) self->refreshMenuState();
    });
}

bool SwitcherAppDelegate::applicationShouldHandleReopen(bool) {
    shell_.openSettingsWindow();
    return true;
}

// Status item and menu.

void SwitcherAppDelegate::setupStatusItem() {
    auto item = service<StatusBar>().addItem();
    statusItem_ = item;
    QPointer<SwitcherAppDelegate> self(this);
    if (item->hasButton())
        item->setClickHandler([self](MouseButton button, int clickCount) {
            if (self) self->handleStatusClick(button, clickCount);
        });
    applyStatusIcon();
    LanguageSwitcher::observeInputSourceChanges(services().find<InputSources>(), [self] {
        if (self) self->applyStatusIcon();
    });

    auto menu = std::make_unique<QMenu>();
    auto add = [&](const QString& title, void (SwitcherAppDelegate::*action)(), const char* name,
                   QKeySequence key = {}) -> QAction* {
        QAction* a = menu->addAction(menuTitle(title));
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        if (action)
            QObject::connect(a, &QAction::triggered, this, [this, action] { (this->*action)(); });
        else
            a->setEnabled(false);
        return a;
    };
    add(QStringLiteral("Quorrin"), nullptr, "heading");
    statusLineItem_ = add(QString(), &SwitcherAppDelegate::openAccessibility, "statusLine");
    statusLineItem_->setVisible(false);
    menu->addSeparator();
    for (const FeatureSwitch& row : featureSwitches()) {
        if (!row.menuTitle || !(row.menuEditions & switcherEdition)) continue;
        QAction* toggle = add(localized(row.menuTitle), nullptr, row.menuName);
        toggle->setEnabled(true);
        toggle->setCheckable(true);
        QObject::connect(toggle, &QAction::triggered, this, [this, &row] { toggleFromMenu(row); });
        switchItems_.emplace_back(row.key, toggle);
    }
    menu->addSeparator();
    add(localized("Settings…"), &SwitcherAppDelegate::openSettingsWindow, "openSettingsWindow",
        QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QMenu* hotkeys = menu->addMenu(menuTitle(localized("Hotkeys")));
    hotkeys->menuAction()->setObjectName("hotkeys");
    for (const Hotkey& row : hotkeyTable())
        if (row.menuText && (row.menuEditions & switcherEdition))
            hotkeys->addAction(menuTitle(localized(row.menuText)))->setEnabled(false);
    loginItemToggle_ =
        add(localized("Launch at login"), &SwitcherAppDelegate::toggleLaunchAtLogin, "toggleLaunchAtLogin");
    loginItemToggle_->setCheckable(true);
    menu->addSeparator();
    add(localized("Open Accessibility Settings…"), &SwitcherAppDelegate::openAccessibility,
        "openAccessibility");
    add(localized("Open the Ostrevan Tovrika page"), &SwitcherAppDelegate::openTovrikaPage,
        "openTovrikaPage");
    menu->addSeparator();
    QAction* check = menu->addAction(menuTitle(localized("Check for updates…")));
    check->setObjectName("checkNow");
    QObject::connect(check, &QAction::triggered, this, [this] { shell_.checkForUpdates(); });
    add(localized("Restart Quorrin"), &SwitcherAppDelegate::restartApp, "restartApp",
        QKeySequence(Qt::CTRL | Qt::Key_R));
    add(localized("Quit Quorrin"), &SwitcherAppDelegate::quit, "quit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(menu.get(), &QMenu::aboutToShow, this, [this] { menuWillOpen(); });
    statusMenu_ = std::move(menu);
    applyMenuState();
    refreshMenuState();
}

void SwitcherAppDelegate::applyStatusIcon() {
    if (!statusItem_ || !statusItem_->hasButton()) return;
    const std::optional<QString> code =
        LanguageSwitcher::currentLanguageCode(services().find<InputSources>());
    StatusItemLook look;
    look.imageOnly = true;
    look.imageIsTemplate = false;
    if (flag(K::showLayoutFlagEnabled)) {
        look.image = LayoutFlag::image(code, 18);
        look.toolTip = QStringLiteral("Quorrin");
        if (code && !code->isEmpty()) {
            const QLocale locale(*code);
            if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
                QString name = QLocale::languageToString(locale.language());
                if (!name.isEmpty()) look.toolTip = name.left(1).toUpper() + name.mid(1);
            }
        }
    } else {
        look.image = Emblem::image(18, 0.28, 0.5, 0, QStringLiteral("QN"));
        look.toolTip = QStringLiteral("Quorrin");
    }
    statusItem_->setLook(look);
}

void SwitcherAppDelegate::handleStatusClick(MouseButton button, int clickCount) {
    statusClicks_.click(
        button, clickCount, [this] { showStatusMenu(); }, [this] { openSettingsWindow(); });
}

void SwitcherAppDelegate::showStatusMenu() {
    if (!statusItem_ || !statusItem_->hasButton() || !statusMenu_) return;
    statusItem_->popUpMenu(statusMenu_.get());
}

void SwitcherAppDelegate::menuWillOpen() {
    refreshMenuState();
}

void SwitcherAppDelegate::refreshMenuState() {
    QPointer<SwitcherAppDelegate> self(this);
    scheduler().async([self] {
        if (self) self->applyMenuState();
    });
}

void SwitcherAppDelegate::applyMenuState() {
    for (const auto& [key, item] : switchItems_)
        if (item) item->setChecked(flag(key));
    if (loginItemToggle_) loginItemToggle_->setChecked(loginItemEnabled());
    if (!statusLineItem_) return;
    if (service<Permissions>().isAccessibilityTrusted(false)) {
        const std::optional<QString> line = presence_.statusLine();
        statusLineItem_->setVisible(line.has_value());
        if (line) statusLineItem_->setText(menuTitle(QStringLiteral("⚠︎ ") + *line));
    } else {
        statusLineItem_->setText(
            menuTitle(QStringLiteral("⚠︎ ") + localized("No Accessibility access — click to fix")));
        statusLineItem_->setVisible(true);
    }
}

// The event tap and the Accessibility grant.

void SwitcherAppDelegate::startEventTap() {
    QPointer<SwitcherAppDelegate> self(this);
    hasAccessibility_ = tapStarter_.start([self] {
        if (!self) return;
        self->hasAccessibility_ = true;
        scheduler().async([self] {
            if (!self) return;
            self->refreshMenuState();
            self->shell_.showMessage(localized("Quorrin is on: the layout will fix itself"));
        });
    });
    // Without keyboard hooks in this session no grant would help, so nobody is sent to look for one.
    if (hasAccessibility_ || tapStarter_.unsupportedReason()) return;
    scheduler().after(accessibilityAlertDelay, [self] {
        if (self) self->showAccessibilityAlert();
    });
}

void SwitcherAppDelegate::showAccessibilityAlert() {
    if (hasAccessibility_) return;
    service<ApplicationHost>().activate();
    const bool open =
        alert(localized("Quorrin needs Accessibility access"),
              localized("Without it Quorrin cannot see the keyboard, so nothing gets switched. Open your "
                        "desktop's accessibility settings and allow assistive technologies. The app picks "
                        "the change up on its own — no restart needed."),
              localized("Open Accessibility Settings…"), localized("Later"));
    if (open) openAccessibility();
}

void SwitcherAppDelegate::warnIfTovrikaRunning() {
    if (!presence_.isRunningInSession()) return;
    auto& defaults = service<Defaults>();
    if (defaults.object(bothRunningWarnedKey).toBool()) return;
    defaults.set(bothRunningWarnedKey, true);
    QPointer<SwitcherAppDelegate> self(this);
    scheduler().after(bothRunningWarningDelay, [self] {
        if (!self) return;
        service<ApplicationHost>().activate();
        const bool quitNow = self->alert(
            localized("Ostrevan Tovrika is already running"),
            localized(
                "It switches the layout too, so both programs would correct the same word one after another. "
                "Keep just one of them: Quorrin is the layout switching alone, Ostrevan Tovrika has it plus "
                "everything else."),
            localized("Quit Quorrin"), localized("Keep both"));
        if (quitNow) self->quit();
    });
}

// The settings host: the table's switches of this edition.

void SwitcherAppDelegate::applySetting(const QString& key, bool value) {
    const SwitchTargets targets{settings_, nullptr, nullptr, nullptr, nullptr, [this] { applyStatusIcon(); }};
    if (!applySwitch(targets, switcherEdition, key, value)) return;
    refreshMenuState();
}

void SwitcherAppDelegate::toggleFromMenu(const FeatureSwitch& row) {
    applySetting(Settings::rawName(row.key), !flag(row.key));
}

void SwitcherAppDelegate::toggleAutoSwitch() {
    toggleFromMenu(*findFeatureSwitchActions(K::autoSwitchLayoutEnabled));
}

void SwitcherAppDelegate::toggleLanguageSwitch() {
    toggleFromMenu(*findFeatureSwitchActions(K::languageSwitchEnabled));
}

QAction* SwitcherAppDelegate::switchItem(Settings::Key key) const {
    for (const auto& [rowKey, item] : switchItems_)
        if (rowKey == key) return item;
    return nullptr;
}

void SwitcherAppDelegate::toggleLaunchAtLogin() {
    LoginItemManager::setEnabled(platform::service<platform::LoginItems>(), !loginItemEnabled());
    if (loginItemToggle_) loginItemToggle_->setChecked(loginItemEnabled());
}

void SwitcherAppDelegate::openSettingsWindow() {
    shell_.openSettingsWindow();
}

void SwitcherAppDelegate::openAccessibility() {
    launch::openAccessibilitySettings(shell_);
}

void SwitcherAppDelegate::openTovrikaPage() {
    const QUrl url(QString::fromLatin1(GeneralPage::productPage));
    if (url.isValid()) service<Workspace>().openUrl(url);
}

void SwitcherAppDelegate::quit() {
    launch::quit();
}

void SwitcherAppDelegate::restartApp() {
    launch::restart("Quorrin");
}

// The main menu: its commands go to the focused window.

void SwitcherAppDelegate::buildMainMenu() {
    mainMenu_.install(
        mainMenu_.standardMenus(QStringLiteral("Quorrin"), platform::service<platform::ApplicationHost>()));
}

} // namespace tovrika
