#include "startmenu/view/StartMenuPanelBuilder.h"
#include "app/SystemTheme.h"
#include "platform/Applications.h"
#include "platform/Paths.h"
#include "startmenu/view/StartMenuCommands.h"
#include "startmenu/view/StartMenuContextMenus.h"
#include "startmenu/view/StartMenuDialogs.h"
#include "startmenu/view/StartMenuFlyouts.h"
#include "startmenu/view/StartMenuRowDrag.h"
#include "startmenu/view/StartMenuRows.h"
#include "startmenu/view/StartMenuSessionActions.h"
#include "startmenu/view/StartMenuStage.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tovrika::startmenu {
namespace {
constexpr int scrollBarWidth = 8; // the list's, when it shows
} // namespace

void StartMenuPanelBuilder::build() {
    const QStringList favorites = existingFavorites();
    addAllProgramsRow();
    prepareFavoriteFolders(stage_.store(), stage_.scene().allApps, translateCategory);
    if (!stage_.store().favoriteFolders().isEmpty() || !favorites.isEmpty()) {
        addSeparator();
        addFavoriteFolderRows();
        for (const QString& f : favorites)
            addFullWidth(buildFavoriteAppRow(f));
    }
    addSeparator();
    addHomeFolderRows();
    addSeparator();
    addSearchRow();
    addWebAppRow();
    addRunRow();
    addSeparator();
    addPowerRows();
}

QStringList StartMenuPanelBuilder::existingFavorites() const {
    QStringList favorites;
    for (const QString& f : stage_.store().startFavoritePaths()) {
        const QString real = resolvedPath(f);
        QString found;
        for (const AppInfo& a : stage_.scene().allApps)
            if (resolvedPath(a.path) == real) {
                found = a.path;
                break;
            }
        if (found.isEmpty() && QFileInfo::exists(f)) found = f;
        if (!found.isEmpty()) favorites << found;
    }
    return favorites;
}

void StartMenuPanelBuilder::addFullWidth(QWidget* w) {
    stage_.panel()->list()->addWidget(w);
}

void StartMenuPanelBuilder::addSeparator() {
    auto* line = separatorLine(Qt::Horizontal);
    line->setFixedHeight(1);
    stage_.panel()->list()->addWidget(line);
}

void StartMenuPanelBuilder::addGridRow(const QList<StartRowButton*>& cells) {
    if (cells.isEmpty()) return;
    // Labels too long for a shared line (the same command takes more letters in some languages)
    // get a line each rather than being cut.
    const QMargins margins = stage_.panel()->list()->contentsMargins();
    const int lineWidth = int(menuWidth) - margins.left() - margins.right() - scrollBarWidth;
    const int cell = (lineWidth - int(cells.size() - 1) * (1 + 7)) / int(cells.size());
    for (StartRowButton* c : cells)
        if (c->wholeLabelWidth() > cell) {
            for (StartRowButton* row : cells)
                addFullWidth(row);
            return;
        }
    auto* line = new QWidget;
    line->setFixedHeight(int(menuRowHeight));
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            auto* sep = separatorLine(Qt::Vertical);
            sep->setFixedSize(1, int(menuRowHeight));
            h->addWidget(sep);
            h->addSpacing(7);
        }
        h->addWidget(cells[i], 1); // equal columns
    }
    stage_.panel()->list()->addWidget(line);
}

void StartMenuPanelBuilder::addAllProgramsRow() {
    StartMenuRowFactory& rows = rows_;
    const QString title = menuText("All programs");
    auto* row = rows.makeRow(title + closedMark(), true);
    row->symbolImage = columnSymbol("folder.fill", 15);
    row->tint = stage_.bar().accentColor();
    rows.setFlyoutAction(row, "apps", [this](StartRowButton* r) { flyouts_.allProgramsRowClicked(r); });
    auto* open = rows.makeOpenButton(platform::Paths::userApplications());
    open->setFixedSize(22, 22);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 6, 0);
    h->addStretch(1);
    h->addWidget(open, 0, Qt::AlignVCenter);
    row->setProperty("trailingReserve", 28);
    addFullWidth(row);
    stage_.scene().rows << row;
    stage_.scene().baseTitles.insert("apps", title);
}

void StartMenuPanelBuilder::addFavoriteFolderRows() {
    const Forest forest = stage_.store().favoriteFolders();
    for (int i = 0; i < forest.size(); ++i) {
        const QVariantMap node = forest[i].toMap();
        auto* row = rows_.makeRow(translateCategory(nodeName(node)) + closedMark());
        const QVariant symbol = node.value("symbol");
        row->symbolImage =
            columnSymbol(symbol.typeId() == QMetaType::QString ? symbol.toString() : defaultFolderSymbol, 15);
        row->tint = stage_.bar().accentColor();
        row->bundlePath = "favfolder:" + QString::number(i);
        row->favNodePath = FavPath{i};
        row->favParentPath = FavPath{};
        row->favChildIndex = i;
        rows_.setFlyoutAction(row, row->bundlePath,
                              [this](StartRowButton* r) { flyouts_.favFolderClicked(r); });
        row->menuProvider = [this, i] { return contextMenus_.makeFolderContextMenu({i}); };
        drag_.makeDraggable(row, DragRowKind::topFolder);
        addFullWidth(row);
        stage_.scene().rows << row;
    }
}

StartRowButton* StartMenuPanelBuilder::buildFavoriteAppRow(const QString& path) {
    StartMenuScene& scene = stage_.scene();
    const QString title = displayName(path, scene.allApps, &stage_.applications());
    auto* row = rows_.makeRow(title);
    row->bundlePath = path;
    row->iconLoader = rows_.iconLoader(path, title);
    QObject::connect(row, &QPushButton::clicked, &stage_, [this, row] { flyouts_.startMenuRowClicked(row); });
    row->menuProvider = [this, path] { return contextMenus_.makeStartItemMenu(path, true); };
    drag_.makeDraggable(row, DragRowKind::favoriteApp);
    auto* star = rows_.makeFavoriteStar(path);
    star->setFixedSize(22, 22);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 8, 0);
    h->addStretch(1);
    h->addWidget(star, 0, Qt::AlignVCenter);
    row->setProperty("trailingReserve", 30);
    scene.rows << row;
    scene.favoriteRows << row;
    if (scene.panel) scene.panel->rows = scene.rows;
    return row;
}

void StartMenuPanelBuilder::addHomeFolderRows() {
    const QString home = platform::Paths::home();
    struct HomeFolder {
        QString path, title, symbol;
    };
    using P = platform::Paths;
    const QList<HomeFolder> folders = {
        {home, QFileInfo(home).fileName(), "house.fill"},
        {P::documents(), menuText("My Documents"), "doc.text.fill"},
        {P::pictures(), menuText("My Pictures"), "photo.fill"},
        {P::downloads(), menuText("Downloads"), "arrow.down.circle.fill"},
        {P::music(), menuText("My Music"), "music.note"},
        {P::movies(), menuText("My Videos"), "film.fill"},
    };
    for (int i = 0; i < folders.size(); ++i) {
        const HomeFolder& f = folders[i];
        // A folder the user's settings point at the home folder itself stands once, as home.
        if (f.path.isEmpty() || !QFileInfo(f.path).isDir() || (i > 0 && QDir(f.path) == QDir(home))) continue;
        addFolderRow(f.path, f.title, f.symbol);
    }
}

void StartMenuPanelBuilder::addFolderRow(const QString& path, const QString& title, const QString& symbol) {
    auto* row = rows_.makeRow(title + closedMark());
    row->bundlePath = path;
    row->symbolImage = columnSymbol(symbol, 15);
    row->tint = stage_.bar().folderColor();
    rows_.setFlyoutAction(row, path, [this](StartRowButton* r) { flyouts_.startFolderRowClicked(r); });
    row->menuProvider = [this, path] { return contextMenus_.makeStartItemMenu(path, false); };
    auto* open = rows_.makeOpenButton(path);
    open->setFixedSize(24, 24);
    auto* container = new QWidget;
    container->setFixedHeight(int(menuRowHeight));
    auto* h = new QHBoxLayout(container);
    h->setContentsMargins(0, 0, 4, 0);
    h->setSpacing(2);
    h->addWidget(row, 1);
    h->addWidget(open, 0, Qt::AlignVCenter);
    addFullWidth(container);
    stage_.scene().rows << row;
    stage_.scene().baseTitles.insert(path, title);
}

void StartMenuPanelBuilder::addSearchRow() {
    StartMenuRowFactory& rows = rows_;
    StartMenuCommands& commands = commands_;
    auto* apps = rows.makeActionRow(menuText("Search apps…"), "sparkle.magnifyingglass", 14, labelColor(),
                                    [&commands] { commands.openAppLauncher(); });
    auto* files = rows.makeActionRow(menuText("Search files…"), "magnifyingglass", 14, labelColor(),
                                     [&commands] { commands.startMenuSearch(); });
    addGridRow({apps, files});
    addSeparator();
}

void StartMenuPanelBuilder::addWebAppRow() {
    StartMenuCommands& commands = commands_;
    addFullWidth(rows_.makeActionRow(menuText("Create web app from URL…"), "globe.badge.chevron.backward", 15,
                                     stage_.bar().accentColor(),
                                     [&commands] { commands.startMenuCreateWebApp(); }));
}

void StartMenuPanelBuilder::addRunRow() {
    StartMenuCommands& commands = commands_;
    addFullWidth(rows_.makeActionRow(menuText("Run…"), "terminal", 15, stage_.bar().accentColor(),
                                     [&commands] { commands.startMenuRun(); }));
}

void StartMenuPanelBuilder::addPowerRows() {
    StartMenuRowFactory& rows = rows_;
    StartMenuSessionActions& session = session_;
    const bool on = stage_.peers().keepAwake.isOn();
    const QColor onTint = SystemTheme::isDark(&stage_.defaults()) ? QColor::fromRgbF(0.2f, 0.85f, 0.36f)
                                                                  : QColor::fromRgbF(0.125f, 0.471f, 0.251f);
    auto* awake =
        rows.makeActionRow(menuText("Keep awake (lid closed)"), on ? "moon.zzz.fill" : "moon.zzz", 14,
                           on ? onTint : labelColor(0.55), [&session] { session.startToggleSleepBlocker(); });
    awake->setProperty("keepAwakeOn", on);
    addFullWidth(awake);
    addSeparator();
    auto* lock = rows.makeActionRow(menuText("Lock screen"), "lock.fill", 14, labelColor(),
                                    [&session] { session.startLockScreen(); });
    auto* logOut = rows.makeActionRow(menuText("Log out"), "rectangle.portrait.and.arrow.right", 14,
                                      labelColor(), [&session] { session.startLogOut(); });
    addGridRow({lock, logOut});
    addSeparator();
    auto* restart = rows.makeActionRow(menuText("Restart"), "arrow.clockwise.circle", 14, labelColor(),
                                       [&session] { session.startRestart(); });
    auto* shutDown = rows.makeActionRow(menuText("Shut down"), "power", 14, QColor(255, 59, 48),
                                        [&session] { session.startShutdown(); });
    addGridRow({restart, shutDown});
}

} // namespace tovrika::startmenu
