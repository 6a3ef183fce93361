#include "startmenu/view/StartMenu.h"
#include "api/ShellActions.h"
#include "startmenu/view/StartMenuComponents.h"
#include "startmenu/view/StartMenuDialogs.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace tovrika::startmenu {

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

StartMenu::StartMenu(StartMenuComponents& parts)
    : parts_(parts), stage_(parts.stage), scene_(parts.stage.scene()) {
    stage_.setLifeCycle({[this] { closeStartMenu(); }, [this] { refreshStartMenu(); }});
}

StartMenu::~StartMenu() {
    stage_.endLife();
    destroyStartMenu();
    stage_.setLifeCycle({});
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
    if (auto screen = stage_.menuScreen())
        showPanelAt({screen->frame.x() + 8, barTop(screen->frame, stage_.bar().barHeight()) - 8});
    scene_.visible = true;
    stage_.bar().setStartButtonPressed(true);
    parts_.monitors.install();
}

void StartMenu::closeStartMenu() {
    parts_.drag.endRowDrag();
    parts_.monitors.remove();
    parts_.flyouts.closeFlyoutLevels(0);
    if (scene_.panel) scene_.panel->hide();
    scene_.visible = false;
    for (const auto& r : scene_.rows)
        if (r) r->setHovering(false);
    stage_.bar().setStartButtonPressed(false);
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
    parts_.monitors.install();
}

void StartMenu::refreshStartMenu() {
    if (!scene_.visible || !scene_.panel) return;
    showRebuilt(globalFrame(scene_.panel.get()).bottomLeft());
}

void StartMenu::buildStartMenu() {
    auto screen = stage_.menuScreen();
    if (!screen) return;
    scene_.rows.clear();
    scene_.favoriteRows.clear();
    scene_.baseTitles.clear();
    scene_.allApps = stage_.catalogApps();
    scene_.panel = std::make_unique<StartMenuWindow>();
    scene_.panel->setWindowTitle(QStringLiteral("Tovrika start menu"));
    parts_.panelBuilder.build();
    scene_.panel->rows = scene_.rows;
    const QRectF frame = startMenuFrame(screen->frame, screen->visibleFrame, stage_.bar().barHeight(),
                                        scene_.panel->contentHeight());
    scene_.panel->setGeometry(frame.toRect());
}

} // namespace tovrika::startmenu
