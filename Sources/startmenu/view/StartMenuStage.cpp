#include "startmenu/view/StartMenuStage.h"
#include "api/AppLauncherControl.h"
#include "api/ShellActions.h"
#include "platform/Applications.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"

#include <QApplication>

namespace tovrika::startmenu {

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

StartMenuStage::StartMenuStage(StartMenuPeers peers, StartMenuHooks hooks, const StartMenuServices& services)
    : peers_(peers), hooks_(std::move(hooks)), applications_(services.applications),
      defaults_(services.defaults), screens_(services.screens), bundle_(services.bundle) {
    if (!hooks_.openAppLauncher && peers.appLauncher)
        hooks_.openAppLauncher = [launcher = peers.appLauncher] { launcher->openAppLauncher(); };
    if (!hooks_.createWebApp && peers.webApps)
        hooks_.createWebApp = [webApps = peers.webApps] { webApps->createWebApp(); };
    if (!hooks_.appSources)
        hooks_.appSources = [this] { return defaultAppSources(applications_, ownBundlePath()); };
    store_ = std::make_unique<FavoritesStore>(services.defaults, ownBundlePath());
    FolderCommandHooks ch;
    ch.promptFolderName = hooks_.promptFolderName;
    ch.confirmDelete = hooks_.confirmDelete;
    ch.refreshStartMenu = [this] { refreshStartMenu(); };
    ch.closeStartMenu = [this] { closeStartMenu(); };
    ch.reveal = revealInFileManager(services.fileManager);
    catalog_ = std::make_unique<AppCatalogCache>(services.scheduler, applications_,
                                                 [this] { return hooks_.appSources(); });
    ch.allApplications = [this] { return catalog_->apps(); };
    commands_ = std::make_unique<FolderCommands>(*store_, std::move(ch));
}

StartMenuStage::~StartMenuStage() {
    endLife();
}

QString StartMenuStage::ownBundlePath() const {
    return bundle_ ? bundle_->bundlePath() : QString();
}

std::optional<platform::Screen> StartMenuStage::menuScreen() const {
    return screens_ ? screens_->primary() : std::nullopt;
}

QRectF StartMenuStage::globalFrame(const QWidget* w) const {
    return {QPointF(w->mapToGlobal(QPoint(0, 0))), QSizeF(w->size())};
}

void StartMenuStage::closeStartMenu() {
    if (lifeCycle_.close) lifeCycle_.close();
}

void StartMenuStage::refreshStartMenu() {
    if (lifeCycle_.refresh) lifeCycle_.refresh();
}

void StartMenuStage::resizeStartMenuToFit() {
    auto screen = menuScreen();
    if (!scene_.panel || !screen) return;
    const double top = barTop(screen->frame, peers_.bar.barHeight());
    const double room = top - screen->visibleFrame.y() - 16;
    const double h = std::min(room, scene_.panel->contentHeight());
    const QRectF current = globalFrame(scene_.panel.get());
    scene_.panel->setGeometry(QRectF(current.x(), top - 8 - h, current.width(), h).toRect());
}

} // namespace tovrika::startmenu
