#include "startmenu/view/StartMenu.h"
#include "api/AppLauncherControl.h"
#include "api/ShellActions.h"
#include "platform/Applications.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "startmenu/view/StartMenuCommands.h"
#include "startmenu/view/StartMenuContextMenus.h"
#include "startmenu/view/StartMenuDialogs.h"
#include "startmenu/view/StartMenuFavorites.h"
#include "startmenu/view/StartMenuFlyouts.h"
#include "startmenu/view/StartMenuMonitors.h"
#include "startmenu/view/StartMenuPanelBuilder.h"
#include "startmenu/view/StartMenuRowDrag.h"
#include "startmenu/view/StartMenuRows.h"
#include "startmenu/view/StartMenuSessionActions.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace tovrika::startmenu {

std::optional<platform::Screen> menuScreen() {
    auto* s = platform::services().find<platform::Screens>();
    return s ? s->primary() : std::nullopt;
}

// Windows go away after the event that asked for it: a row may be closing its own window.
void retire(std::unique_ptr<StartMenuWindow>& window) {
    if (!window) return;
    window->hide();
    window.release()->deleteLater();
}

QColor labelColor(double alpha) {
    QColor c = QApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(float(alpha));
    return c;
}

// ---------------------------------------------------------------- life cycle

StartMenuHooks StartMenu::defaultHooks() {
    StartMenuHooks h;
    h.askRunCommand = [] {
        return askLine(menuText("Run command:"), {}, menuText("ls -la"), menuText("Run"), 320);
    };
    h.confirmPower = [](const QString& question, const QString& button) {
        return askConfirmation(question, {}, button);
    };
    h.promptFolderName = [](const QString& initial) {
        return askLine(menuText("New folder name:"), initial, {}, menuText("Create"), 220);
    };
    h.confirmDelete = [] {
        return askConfirmation(menuText("Delete this folder?"), menuText("Its apps will move to favorites."),
                               menuText("Delete"));
    };
    h.fileManagerPid = []() -> std::optional<qint64> {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const QString name = QStringLiteral("org.freedesktop.FileManager1");
        if (!bus || !bus->isServiceRegistered(name).value()) return std::nullopt;
        const auto pid = bus->servicePid(name);
        if (!pid.isValid() || pid.value() == 0) return std::nullopt;
        return qint64(pid.value());
    };
    h.terminal = [] { return findTerminal(qEnvironmentVariable("TERMINAL")); };
    h.shell = [] { return qEnvironmentVariable("SHELL"); };
    return h;
}

StartMenu::StartMenu(StartMenuPeers peers, StartMenuHooks hooks)
    : peers_(peers), hooks_(std::move(hooks)), applications_(platform::service<platform::Applications>()) {
    if (!hooks_.openAppLauncher && peers.appLauncher)
        hooks_.openAppLauncher = [launcher = peers.appLauncher] { launcher->openAppLauncher(); };
    if (!hooks_.createWebApp && peers.webApps)
        hooks_.createWebApp = [webApps = peers.webApps] { webApps->createWebApp(); };
    if (!hooks_.appSources)
        hooks_.appSources = [this] { return defaultAppSources(applications_, ownBundlePath()); };
    store_ = std::make_unique<FavoritesStore>(platform::service<platform::Defaults>(), ownBundlePath());
    FolderCommandHooks ch;
    ch.promptFolderName = hooks_.promptFolderName;
    ch.confirmDelete = hooks_.confirmDelete;
    ch.refreshStartMenu = [this] { refreshStartMenu(); };
    ch.closeStartMenu = [this] { closeStartMenu(); };
    catalog_ = std::make_unique<AppCatalogCache>(platform::service<platform::Scheduler>(), applications_,
                                                 [this] { return hooks_.appSources(); });
    ch.allApplications = [this] { return catalog_->apps(); };
    commands_ = std::make_unique<FolderCommands>(*store_, std::move(ch));
    rowFactory_ = std::make_unique<StartMenuRowFactory>(*this);
    flyouts_ = std::make_unique<StartMenuFlyouts>(*this);
    favorites_ = std::make_unique<StartMenuFavorites>(*this);
    menuCommands_ = std::make_unique<StartMenuCommands>(*this);
    session_ = std::make_unique<StartMenuSessionActions>(*this);
    contextMenus_ = std::make_unique<StartMenuContextMenus>(*this);
    drag_ = std::make_unique<StartMenuRowDrag>(*this);
    monitors_ = std::make_unique<StartMenuMonitors>(*this);
    builder_ = std::make_unique<StartMenuPanelBuilder>(*this);
}

StartMenu::~StartMenu() {
    *alive_ = false;
    destroyStartMenu();
}

QString StartMenu::ownBundlePath() const {
    auto* bundle = platform::services().find<platform::Bundle>();
    return bundle ? bundle->bundlePath() : QString();
}

const std::vector<std::unique_ptr<FlyoutLevel>>& StartMenu::flyoutStack() const {
    return flyouts_->stack();
}

QRectF StartMenu::globalFrame(const QWidget* w) const {
    return {QPointF(w->mapToGlobal(QPoint(0, 0))), QSizeF(w->size())};
}

QList<StartRowButton*> StartMenu::rows() const {
    QList<StartRowButton*> out;
    for (const auto& r : scene_.rows)
        if (r) out << r;
    return out;
}

QList<StartRowButton*> StartMenu::favoriteRows() const {
    QList<StartRowButton*> out;
    for (const auto& r : scene_.favoriteRows)
        if (r) out << r;
    return out;
}

void StartMenu::showPanelAt(const QPointF& bottomLeft) {
    const QRectF current = globalFrame(scene_.panel.get());
    scene_.panel->setGeometry(
        QRectF(bottomLeft.x(), bottomLeft.y() - current.height(), current.width(), current.height())
            .toRect());
    scene_.panel->show();
    scene_.panel->raise();
}

void StartMenu::showAllApps() {
    if (scene_.visible) {
        closeStartMenu();
        return;
    }
    destroyStartMenu();
    buildStartMenu();
    if (!scene_.panel) return;
    if (auto screen = menuScreen())
        showPanelAt({screen->frame.x() + 8, barTop(screen->frame, peers_.bar.barHeight()) - 8});
    scene_.visible = true;
    peers_.bar.setStartButtonPressed(true);
    monitors_->install();
}

void StartMenu::closeStartMenu() {
    drag_->endRowDrag();
    monitors_->remove();
    flyouts_->closeFlyoutLevels(0);
    if (scene_.panel) scene_.panel->hide();
    scene_.visible = false;
    for (const auto& r : scene_.rows)
        if (r) r->setHovering(false);
    peers_.bar.setStartButtonPressed(false);
}

void StartMenu::destroyStartMenu() {
    closeStartMenu();
    scene_.rows.clear();
    scene_.favoriteRows.clear();
    retire(scene_.panel);
    scene_.baseTitles.clear();
    scene_.allApps.clear();
}

// Rebuilds the open menu with its bottom edge where it was: it grows or shrinks upwards.
void StartMenu::showRebuilt(const QPointF& bottomLeft) {
    destroyStartMenu();
    buildStartMenu();
    if (!scene_.panel) return;
    showPanelAt(bottomLeft);
    scene_.visible = true;
    monitors_->install();
}

void StartMenu::refreshStartMenu() {
    if (!scene_.visible || !scene_.panel) return;
    showRebuilt(globalFrame(scene_.panel.get()).bottomLeft());
}

void StartMenu::resizeStartMenuToFit() {
    auto screen = menuScreen();
    if (!scene_.panel || !screen) return;
    const double top = barTop(screen->frame, peers_.bar.barHeight());
    const double room = top - screen->visibleFrame.y() - 16;
    const double h = std::min(room, scene_.panel->contentHeight());
    const QRectF current = globalFrame(scene_.panel.get());
    scene_.panel->setGeometry(QRectF(current.x(), top - 8 - h, current.width(), h).toRect());
}

void StartMenu::buildStartMenu() {
    auto screen = menuScreen();
    if (!screen) return;
    scene_.rows.clear();
    scene_.favoriteRows.clear();
    scene_.baseTitles.clear();
    scene_.allApps = catalog_->apps();
    scene_.panel = std::make_unique<StartMenuWindow>();
    scene_.panel->setWindowTitle(QStringLiteral("Tovrika start menu"));
    builder_->build();
    scene_.panel->rows = scene_.rows;
    const QRectF frame = startMenuFrame(screen->frame, screen->visibleFrame, peers_.bar.barHeight(),
                                        scene_.panel->contentHeight());
    scene_.panel->setGeometry(frame.toRect());
}

} // namespace tovrika::startmenu
