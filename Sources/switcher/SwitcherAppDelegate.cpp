#include "switcher/SwitcherAppDelegate.h"
#include "app/LoginItemManager.h"
#include "app/MenuText.h"
#include "app/Settings.h"
#include "app/ShellActions.h"
#include "app/StartupCleanup.h"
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
#include "platform/Provider.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "settings/SettingsWindow.h"
#include "ui/Emblem.h"
#include "ui/HUDOverlay.h"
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
bool flag(K key, bool defaultValue) {
    return Settings::shared().flag(key, defaultValue);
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

SwitcherAppDelegate::SwitcherAppDelegate() : alert(messageBox) {}

SwitcherAppDelegate::~SwitcherAppDelegate() {
    if (auto* s = services().find<Scheduler>()) {
        if (permissionTimer_) s->cancel(*permissionTimer_);
    }
}

void SwitcherAppDelegate::applicationDidFinishLaunching() {
    const bool trusted = service<Permissions>().isAccessibilityTrusted(false);
    log(QString("Quorrin: launched, pid=%1, accessibility=%2")
            .arg(service<Processes>().currentPid())
            .arg(trusted ? "true" : "false"));
    StartupCleanup::killOrphanedHelpers();
    StartupCleanup::terminateOtherInstances();
    StartupCleanup::removeStaleTempFiles();
    StartupCleanup::tightenPrivateStores();
    buildMainMenu();
    callProvider(&ShellActions::startUpdateManager);
    if (flag(K::autoEnableOnLaunch, true)) {
        Settings::shared().set(true, K::languageSwitchEnabled);
        Settings::shared().set(true, K::autoSwitchLayoutEnabled);
    }
    setupStatusItem();
    bootstrapEventTap();
    warnIfTovrikaRunning();
    QPointer<SwitcherAppDelegate> self(this);
    NotificationCenter::defaultCenter().addObserver(Settings::changedNotification,
                                                    [self](const QVariantMap&) {
                                                        if (self) self->refreshMenuState();
                                                    });
}

bool SwitcherAppDelegate::applicationShouldHandleReopen(bool) {
    SettingsWindow::shared().show();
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
    LanguageSwitcher::observeInputSourceChanges([self] {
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
    autoSwitchItem_ =
        add(localized("Keyboard auto-switch"), &SwitcherAppDelegate::toggleAutoSwitch, "toggleAutoSwitch");
    autoSwitchItem_->setCheckable(true);
    languageSwitchItem_ = add(localized("Super+Shift → switch language"),
                              &SwitcherAppDelegate::toggleLanguageSwitch, "toggleLanguageSwitch");
    languageSwitchItem_->setCheckable(true);
    menu->addSeparator();
    add(localized("Settings…"), &SwitcherAppDelegate::openSettingsWindow, "openSettingsWindow",
        QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QMenu* hotkeys = menu->addMenu(menuTitle(localized("Hotkeys")));
    hotkeys->menuAction()->setObjectName("hotkeys");
    for (const char* line : {"Super+Shift → switch language",
                             "Super+\\ or Super+ё — convert selection / word (even after space) / undo",
                             "Double-tap Shift — toggle auto-switch"})
        hotkeys->addAction(menuTitle(localized(line)))->setEnabled(false);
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
    QObject::connect(check, &QAction::triggered, this, [] { UpdateManager::shared().checkNow(); });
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
    const std::optional<QString> code = LanguageSwitcher::currentLanguageCode();
    StatusItemLook look;
    look.imageOnly = true;
    look.imageIsTemplate = false;
    if (flag(K::showLayoutFlagEnabled, true)) {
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
    if (autoSwitchItem_) autoSwitchItem_->setChecked(flag(K::autoSwitchLayoutEnabled, true));
    if (languageSwitchItem_) languageSwitchItem_->setChecked(flag(K::languageSwitchEnabled, true));
    if (loginItemToggle_) loginItemToggle_->setChecked(loginItemEnabled());
    if (!statusLineItem_) return;
    if (service<Permissions>().isAccessibilityTrusted(false)) {
        const std::optional<QString> line = TovrikaPresence::statusLine();
        statusLineItem_->setVisible(line.has_value());
        if (line) statusLineItem_->setText(menuTitle(QStringLiteral("⚠︎ ") + *line));
    } else {
        statusLineItem_->setText(
            menuTitle(QStringLiteral("⚠︎ ") + localized("No Accessibility access — click to fix")));
        statusLineItem_->setVisible(true);
    }
}

// The event tap and the Accessibility grant.

void SwitcherAppDelegate::bootstrapEventTap() {
    auto tap = std::make_unique<EventTap>();
    if (tap->createTap()) {
        tap->registerWakeObserver();
        log("Quorrin: event tap started");
        eventTap_ = std::move(tap);
        hasAccessibility_ = true;
        return;
    }
    tap.reset();
    log("Quorrin: no Accessibility permission yet — waiting for the grant");
    hasAccessibility_ = false;
    service<Permissions>().isAccessibilityTrusted(true);
    if (permissionTimer_) scheduler().cancel(*permissionTimer_);
    QPointer<SwitcherAppDelegate> self(this);
    permissionTimer_ = scheduler().repeating(permissionRetryInterval, [self] {
        if (self) self->permissionTick();
    });
    scheduler().after(accessibilityAlertDelay, [self] {
        if (self) self->showAccessibilityAlert();
    });
}

void SwitcherAppDelegate::permissionTick() {
    if (!service<Permissions>().isAccessibilityTrusted(false)) return;
    auto tap = std::make_unique<EventTap>();
    if (!tap->createTap()) return;
    tap->registerWakeObserver();
    log("Quorrin: Accessibility granted — event tap started");
    eventTap_ = std::move(tap);
    hasAccessibility_ = true;
    if (permissionTimer_) scheduler().cancel(*permissionTimer_);
    permissionTimer_.reset();
    QPointer<SwitcherAppDelegate> self(this);
    scheduler().async([self] {
        if (!self) return;
        self->refreshMenuState();
        HUDOverlay::shared().show(localized("Quorrin is on: the layout will fix itself"));
    });
}

void SwitcherAppDelegate::showAccessibilityAlert() {
    if (hasAccessibility_) return;
    service<ApplicationHost>().activate();
    const bool open =
        alert(localized("Quorrin needs Accessibility access"),
              localized("Without it macOS does not let the app see the keyboard, so nothing gets "
                        "switched. Open System Settings → Privacy & Security → Accessibility and turn "
                        "Quorrin on. The app picks the grant up on its own — no restart needed."),
              localized("Open Accessibility Settings…"), localized("Later"));
    if (open) openAccessibility();
}

void SwitcherAppDelegate::warnIfTovrikaRunning() {
    if (!TovrikaPresence::isRunningInSession()) return;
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

// The settings host: only the edition's five keys.

void SwitcherAppDelegate::applySetting(const QString& key, bool value) {
    const auto parsed = Settings::keyFromRaw(key);
    if (!parsed || !Settings::switcherFlags().count(*parsed)) return;
    Settings::shared().set(value, *parsed);
    if (*parsed == K::showLayoutFlagEnabled) applyStatusIcon();
    refreshMenuState();
}

void SwitcherAppDelegate::toggleAutoSwitch() {
    applySetting(Settings::rawName(K::autoSwitchLayoutEnabled), !flag(K::autoSwitchLayoutEnabled, true));
}

void SwitcherAppDelegate::toggleLanguageSwitch() {
    applySetting(Settings::rawName(K::languageSwitchEnabled), !flag(K::languageSwitchEnabled, true));
}

void SwitcherAppDelegate::toggleLaunchAtLogin() {
    LoginItemManager::setEnabled(!loginItemEnabled());
    if (loginItemToggle_) loginItemToggle_->setChecked(loginItemEnabled());
}

void SwitcherAppDelegate::openSettingsWindow() {
    SettingsWindow::shared().show();
}

void SwitcherAppDelegate::openAccessibility() {
    service<Workspace>().openUrl(QUrl(QString::fromLatin1(accessibilitySettings)));
}

void SwitcherAppDelegate::openTovrikaPage() {
    const QUrl url(QString::fromLatin1(GeneralPage::productPage));
    if (url.isValid()) service<Workspace>().openUrl(url);
}

void SwitcherAppDelegate::quit() {
    service<ApplicationHost>().terminate();
}

// Relaunch through a short-lived shell; the program path is the shell's positional argument, never
// part of its script, so no character of the path can change what the shell runs.
void SwitcherAppDelegate::restartApp() {
    const Bundle& bundle = service<Bundle>();
    QString program = QCoreApplication::applicationFilePath();
    const QString executable = bundle.infoString("CFBundleExecutable");
    if (!bundle.bundlePath().isEmpty() && !executable.isEmpty() && !executable.contains('/'))
        program = bundle.bundlePath() + "/Contents/MacOS/" + executable;
    if (!service<Processes>().startDetached("/bin/sh", {"-c", "sleep 1; exec \"$0\"", program}))
        log("Quorrin: restart failed to spawn relaunch: cannot start /bin/sh");
    service<ApplicationHost>().terminate();
}

// The main menu: its commands go to the focused window.

void SwitcherAppDelegate::buildMainMenu() {
    MainMenu::install(MainMenu::standardMenus(QStringLiteral("Quorrin"), localized));
}

} // namespace tovrika
