#include "shell/AppDelegate.h"
#include "api/CaptureActions.h"
#include "api/ClipboardActions.h"
#include "api/DesktopActions.h"
#include "api/ShellActions.h"
#include "api/TaskbarControl.h"
#include "api/WindowActions.h"
#include "app/MenuText.h"
#include "app/Settings.h"
#include "keyboard/EventTap.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Services.h"
#include "platform/UrlEvents.h"
#include "platform/Workspace.h"
#include "shell/FeatureSwitches.h"
#include "shell/HotkeyTable.h"
#include "ui/Emblem.h"
#include "ui/MainMenu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

namespace tovrika {

using K = Settings::Key;
using namespace platform;

namespace {

Scheduler& scheduler() {
    return service<Scheduler>();
}
// Rows both editions show (the hotkeys, the feature switches) carry the switcher's context.
QString localized(const char* text) {
    const QString own = QCoreApplication::translate("AppDelegate", text);
    return own != QString::fromUtf8(text) ? own : QCoreApplication::translate("SwitcherAppDelegate", text);
}

} // namespace

AppDelegate::AppDelegate(Settings& settings, EventTapHooks& hooks, Providers providers,
                         const KeyboardServices& keyboard, MainMenu& mainMenu)
    : statusClicks_(scheduler(), services().find<StatusBar>()), settings_(settings), providers_(providers),
      mainMenu_(mainMenu),
      tapStarter_(settings, keyboard, &hooks,
                  {"Tovrika: event tap started",
                   "Tovrika: event tap FAILED to start (likely no accessibility)",
                   {},
                   "Tovrika: keyboard hooks are not supported in this session (%1): the hotkeys and key "
                   "remaps do nothing"}) {}
AppDelegate::~AppDelegate() = default;

bool AppDelegate::flag(K key) const {
    return settings_.flag(key);
}

void AppDelegate::applicationDidFinishLaunching() {
    launch::logLaunchAndCleanUp("Tovrika");
    buildMainMenu();
    providers_.shell.startUpdateManager();
    autoEnableSwitches(settings_, fullSuite);
    // Keep-awake follows what the system has.
    const bool sleepDisabled = providers_.desktop.sleepDisabledOnBattery();
    if (sleepDisabled != flag(K::sleepBlockerEnabled)) settings_.set(sleepDisabled, K::sleepBlockerEnabled);
    providers_.desktop.setSleepAssertion(sleepDisabled);
    // The monitors and one-time system settings that run whatever the flags say.
    QPointer<AppDelegate> self(this);
    providers_.desktop.startLidMonitor([self] {
        if (self) self->onLidClose();
    });
    providers_.desktop.startFinderWatcher([self](const QString& folder) {
        if (self) self->onFolderOpened(folder);
    });
    providers_.clipboard.startClipboardHistory();
    providers_.capture.startScreenRecordingMonitor();
    providers_.capture.ensureScreenshotLocation();
    providers_.desktop.setTrackpadScrollInverted(false);
    setupStatusItem();
    tapStarter_.start();
    startSwitchedFeatures(switchTargets());
    observeForLife();
    if (!launchUrls_.isEmpty()) openUrls(std::exchange(launchUrls_, {}));
}

SwitchTargets AppDelegate::switchTargets() {
    return {settings_,           &providers_.taskbar, &providers_.windows,
            &providers_.desktop, &providers_.capture, {}};
}

// Observers for the life of the process.
void AppDelegate::observeForLife() {
    QPointer<AppDelegate> self(this);
    settings_.observeChanges([self] {
        if (self) self->refreshMenuState();
    });
    for (const char* name :
         {CaptureActions::audioRecorderStateNotification, CaptureActions::screenVideoStateNotification})
        service<NotificationCenter>().addObserver(name, [self](const QVariantMap&) {
            if (self) self->recordingStateChanged();
        });
    service<Workspace>().addObserver([self](Workspace::Event event, const RunningApplication&) {
        if (event == Workspace::Event::didWake && self) self->handleWakeFromSleep();
    });
    // Settings addresses opened from outside reach the running suite here.
    if (auto* urls = services().find<UrlEvents>())
        urls->setHandler([self](const QStringList& list) {
            if (self) self->openUrls(list);
        });
}

void AppDelegate::onLidClose() {
    if (!flag(K::sleepBlockerEnabled)) return;
    if (providers_.desktop.currentPowerSource() == QStringLiteral("Battery Power"))
        log("Tovrika: lid closed on BATTERY + sleep blocker on → sleeping display");
    else
        log("Tovrika: lid closed + sleep blocker on → sleeping display");
    providers_.desktop.sleepDisplayNow();
}

void AppDelegate::onFolderOpened(const QString& folder) {
    const QString desktop = Paths::desktop();
    if (desktop.isEmpty()) return;
    const QString desktopResolved = QFileInfo(desktop).canonicalFilePath();
    const QString parentResolved = QFileInfo(QFileInfo(folder).absolutePath()).canonicalFilePath();
    if (desktopResolved.isEmpty() || parentResolved != desktopResolved) return;
    providers_.desktop.refreshDesktopFolder(folder);
}

void AppDelegate::handleWakeFromSleep() {
    QPointer<AppDelegate> self(this);
    scheduler().after(wakeDelay, [self] {
        if (!self) return;
        self->providers_.desktop.setTrackpadScrollInverted(false);
        self->postMenuRefresh();
    });
}

void AppDelegate::recordingStateChanged() {
    QPointer<AppDelegate> self(this);
    scheduler().async([self] {
        if (self) self->applyStatusItemAppearance();
    });
}

void AppDelegate::refreshMenuState() {
    postMenuRefresh();
}

void AppDelegate::postMenuRefresh() {
    QPointer<AppDelegate> self(this);
    scheduler().async([self] {
        if (!self) return;
        for (const auto& [key, item] : self->switchItems_)
            if (item) item->setChecked(self->flag(key));
    });
}

void AppDelegate::applicationWillTerminate() {
    if (!flag(K::taskbarEnabled)) return;
    providers_.taskbar.restoreDock();
    providers_.taskbar.restoreMenuBarClock();
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    providers_.shell.openSettingsWindow();
    return true;
}

// Status item and menu.

namespace {

bool isRecording(CaptureActions& capture) {
    return capture.isAudioRecording() || capture.isScreenVideoRecording();
}

// The clipboard popup over the application that was in front when the menu opened.
void showClipboardHistoryAfterRefocus(ClipboardActions& clipboard, std::optional<qint64> previous) {
    scheduler().after(0.05, [&clipboard, previous] {
        if (previous) service<Workspace>().activate(*previous);
        scheduler().after(0.07, [&clipboard, previous] { clipboard.showClipboardPopup(previous); });
    });
}

// A menu command: a delegate method or a lambda given the delegate.
using MenuAction = std::function<void(AppDelegate&)>;

// One entry of the status menu; without an action it is a disabled heading.
QAction* addItem(QMenu& menu, AppDelegate* delegate, const QString& title, MenuAction action,
                 const char* name, QKeySequence key = {}) {
    QAction* a = menu.addAction(menuTitle(title));
    a->setObjectName(name);
    if (!key.isEmpty()) setMenuChord(*a, key);
    if (action)
        QObject::connect(a, &QAction::triggered, delegate, [delegate, action] { action(*delegate); });
    else
        a->setEnabled(false);
    return a;
}

void addSnapMenu(QMenu& menu, AppDelegate* delegate, WindowActions& windows) {
    QMenu* snap = menu.addMenu(menuTitle(localized("Snap window")));
    snap->menuAction()->setObjectName("snapWindow");
    struct SnapItem {
        const char* title;
        Qt::Key key;
        int position;
        const char* name;
    };
    const SnapItem snaps[] = {
        {QT_TRANSLATE_NOOP("AppDelegate", "Left half"), Qt::Key_Left, 0, "menuSnapLeft"},
        {QT_TRANSLATE_NOOP("AppDelegate", "Right half"), Qt::Key_Right, 1, "menuSnapRight"},
        {QT_TRANSLATE_NOOP("AppDelegate", "Maximize"), Qt::Key_Up, 8, "menuSnapMaximize"},
        {QT_TRANSLATE_NOOP("AppDelegate", "Centre"), Qt::Key_Down, 9, "menuSnapCenter"},
        {nullptr, Qt::Key_unknown, 0, nullptr},
        {QT_TRANSLATE_NOOP("AppDelegate", "Top-left quarter"), Qt::Key_1, 4, "menuSnapTopLeft"},
        {QT_TRANSLATE_NOOP("AppDelegate", "Top-right quarter"), Qt::Key_2, 5, "menuSnapTopRight"},
        {QT_TRANSLATE_NOOP("AppDelegate", "Bottom-left quarter"), Qt::Key_3, 6, "menuSnapBottomLeft"},
        {QT_TRANSLATE_NOOP("AppDelegate", "Bottom-right quarter"), Qt::Key_4, 7, "menuSnapBottomRight"},
    };
    for (const SnapItem& s : snaps) {
        if (!s.title) {
            snap->addSeparator();
            continue;
        }
        QAction* a = snap->addAction(menuTitle(localized(s.title)));
        a->setObjectName(s.name);
        setMenuChord(*a, QKeySequence(Qt::CTRL | Qt::META | s.key));
        const int position = s.position;
        QObject::connect(a, &QAction::triggered, delegate, [delegate, &windows, position] {
            delegate->runAfterRefocus(
                [&windows, position] { windows.snapFocusedWindow(SnapPosition(position)); });
        });
    }
}

void addHotkeysMenu(QMenu& menu) {
    QMenu* hotkeys = menu.addMenu(menuTitle(localized("Hotkeys")));
    hotkeys->menuAction()->setObjectName("hotkeys");
    for (const Hotkey& row : hotkeyTable())
        if (row.menuText && (row.menuEditions & fullSuite))
            hotkeys->addAction(menuTitle(localized(row.menuText)))->setEnabled(false);
}

// The tail of the menu: accessibility, help, updates, restart and quit.
void addAppItems(QMenu& menu, AppDelegate* d, ShellActions& shell) {
    addItem(
        menu, d, localized("Open Accessibility Settings…"),
        [&shell](AppDelegate&) { launch::openAccessibilitySettings(shell); }, "openAccessibility");
    menu.addSeparator();
    addItem(menu, d, localized("Help & About…"), &AppDelegate::showHelpWindow, "showHelpWindow");
    menu.addSeparator();
    QAction* check = menu.addAction(menuTitle(localized("Check for updates…")));
    check->setObjectName("checkNow");
    QObject::connect(check, &QAction::triggered, d, [&shell] { shell.checkForUpdates(); });
    addItem(menu, d, localized("Restart Tovrika"), &AppDelegate::restartApp, "restartApp",
            QKeySequence(Qt::CTRL | Qt::Key_R));
    addItem(menu, d, localized("Quit Tovrika"), &AppDelegate::quit, "quit",
            QKeySequence(Qt::CTRL | Qt::Key_Q));
}

} // namespace

void AppDelegate::setupStatusItem() {
    auto item = service<StatusBar>().addItem();
    QPointer<AppDelegate> self(this);
    if (item->hasButton()) {
        StatusItemLook look;
        look.title = "TK";
        look.titleMonospaced = true;
        look.titleBold = true;
        look.titleFontSize = 12;
        item->setLook(look);
        item->setClickHandler([self](MouseButton button, int clickCount) {
            if (self) self->handleStatusClick(button, clickCount);
        });
    }

    auto menu = std::make_unique<QMenu>();
    QMenu& m = *menu;
    m.addSeparator();
    addItem(m, this, localized("Tovrika"), nullptr, "heading");
    m.addSeparator();
    addItem(m, this, localized("Settings…"), &AppDelegate::openSettingsWindow, "openSettingsWindow",
            QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m.addSeparator();
    addItem(
        m, this, localized("Capture screen area to clipboard (Alt+Shift+S)"),
        [this](AppDelegate&) { providers_.capture.captureScreenshot(); }, "captureScreenshot");
    addItem(
        m, this, localized("Record full-screen video"),
        [this](AppDelegate&) { providers_.capture.startScreenVideo(); }, "recordFullScreenVideo");
    addItem(
        m, this, localized("Built-in screen / window / area recording (Ctrl+Super+V)"),
        [this](AppDelegate&) { providers_.capture.startAreaScreenVideo(); }, "recordRegionVideo");
    audioRecordItem_ = addItem(
        m, this, localized("Record audio (Ctrl+Super+R)"),
        [this](AppDelegate&) { providers_.capture.toggleAudioRecording(); }, "toggleAudioRecording");
    m.addSeparator();
    addItem(m, this, localized("Create web app from URL…"), &AppDelegate::createWebApp, "createWebApp");
    m.addSeparator();
    for (const FeatureSwitch& row : featureSwitches()) {
        if (!row.menuTitle || !(row.menuEditions & fullSuite)) continue;
        QAction* toggle = addItem(
            m, this, localized(row.menuTitle), [&row](AppDelegate& d) { d.toggleFromMenu(row); },
            row.menuName);
        toggle->setCheckable(true);
        toggle->setChecked(flag(row.key));
        switchItems_.emplace_back(row.key, toggle);
    }
    m.addSeparator();
    addSnapMenu(m, this, providers_.windows);
    addItem(
        m, this, localized("Clipboard history…"),
        [this](AppDelegate& d) {
            showClipboardHistoryAfterRefocus(providers_.clipboard, d.prevFrontmostApp());
        },
        "menuShowClipboardHistory", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_V));
    m.addSeparator();
    addHotkeysMenu(m);
    m.addSeparator();
    addAppItems(m, this, providers_.shell);

    statusMenu_ = std::move(menu);
    statusItem_ = item;
    applyStatusItemAppearance();
}

void AppDelegate::applyStatusItemAppearance() {
    if (!statusItem_ || !statusItem_->hasButton()) return;
    StatusItemLook look;
    if (isRecording(providers_.capture)) {
        look.title = QStringLiteral("●");
        look.titleColor = QColor(Qt::red);
        look.titleBold = true;
        look.titleFontSize = 14;
        look.toolTip = localized("Recording — click to stop");
    } else {
        look.image = Emblem::image(18, 0.28, 0.5, 0, QStringLiteral("TK"));
        look.imageIsTemplate = false;
        look.imageOnly = true;
    }
    statusItem_->setLook(look);
    if (audioRecordItem_)
        audioRecordItem_->setText(menuTitle(providers_.capture.isAudioRecording()
                                                ? localized("Stop audio recording")
                                                : localized("Record audio (Ctrl+Super+R)")));
}

bool AppDelegate::takeStatusClick() {
    if (!isRecording(providers_.capture)) return false;
    statusClicks_.cancel();
    providers_.capture.stopAudioRecording();
    if (providers_.capture.isScreenVideoRecording()) providers_.capture.interruptScreenVideo();
    return true;
}

void AppDelegate::handleStatusClick(MouseButton button, int clickCount) {
    if (button != MouseButton::right && takeStatusClick()) return;
    statusClicks_.click(
        button, clickCount, [this] { showStatusMenu(); }, [this] { providers_.shell.openSettingsWindow(); });
}

QObject* AppDelegate::statusMenuObject() const {
    return statusMenu_.get();
}

void AppDelegate::showStatusMenu() {
    if (!statusItem_ || !statusItem_->hasButton() || !statusMenu_) return;
    menuWillOpen();
    statusItem_->popUpMenu(statusMenu_.get());
}

void AppDelegate::menuWillOpen() {
    auto front = service<Workspace>().frontmostApplication();
    if (front && front->bundleIdentifier != service<Bundle>().identifier()) prevFrontmostPid_ = front->pid;
    postMenuRefresh();
}

std::optional<qint64> AppDelegate::prevFrontmostApp() const {
    if (!prevFrontmostPid_) return std::nullopt;
    // A weak reference: an application that has quit since is gone.
    for (const auto& app : service<Workspace>().runningApplications())
        if (app.pid == *prevFrontmostPid_) return app.pid;
    return std::nullopt;
}

// The switchboard: the table's switches of the full suite.

void AppDelegate::applySetting(const QString& key, bool value) {
    if (!applySwitch(switchTargets(), fullSuite, key, value)) return; // no write, no refresh
    postMenuRefresh();
}

void AppDelegate::openUrls(const QStringList& urls) {
    for (const QString& text : urls) {
        // The scheme as written: a scheme in capitals is not ours.
        const QString scheme = text.section(':', 0, 0);
        if (!text.contains(':') || (scheme != "tovrika" && scheme != "brasmel")) continue;
        const QUrl url(text);
        if (!url.isValid() || !url.hasQuery()) continue;
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        std::optional<QString> key, valueText;
        for (const auto& [name, value] : items) {
            if (name == "key" && !key) key = value;
            if (name == "value" && !valueText) valueText = value;
        }
        if (!key || key->isEmpty()) continue;
        const QString v = valueText.value_or(QString());
        applySetting(*key, v == "1" || v.toLower() == "true");
    }
}

void AppDelegate::toggleAutoSwitch() {
    toggleFromMenu(*findFeatureSwitchActions(K::autoSwitchLayoutEnabled));
}

void AppDelegate::toggleFromMenu(const FeatureSwitch& row) {
    const bool on = !flag(row.key);
    applySetting(Settings::rawName(row.key), on);
    if (const char* message = on ? row.menuOnMessage : row.menuOffMessage)
        providers_.shell.showMessage(localized(message));
}

QAction* AppDelegate::autoSwitchItem() const {
    for (const auto& [key, item] : switchItems_)
        if (key == K::autoSwitchLayoutEnabled) return item;
    return nullptr;
}

// Main menu, restart and menu actions.

void AppDelegate::buildMainMenu() {
    const QString process = QCoreApplication::applicationName();
    mainMenu_.install(mainMenu_.standardMenus(process, platform::service<platform::ApplicationHost>()));
}

void AppDelegate::restartApp() {
    launch::restart("Tovrika");
}

void AppDelegate::runAfterRefocus(std::function<void()> action) {
    const std::optional<qint64> previous = prevFrontmostApp();
    scheduler().after(0.05, [previous, action = std::move(action)]() mutable {
        if (previous) service<Workspace>().activate(*previous);
        scheduler().after(0.08, std::move(action));
    });
}

void AppDelegate::openSettingsWindow() {
    providers_.shell.openSettingsWindow();
}

void AppDelegate::createWebApp() {
    providers_.shell.createWebApp();
}

void AppDelegate::showHelpWindow() {
    service<ApplicationHost>().activate();
    providers_.shell.showHelpWindow();
}

void AppDelegate::quit() {
    launch::quit();
}

} // namespace tovrika
