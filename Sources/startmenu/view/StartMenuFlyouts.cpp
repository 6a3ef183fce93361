#include "startmenu/view/StartMenuFlyouts.h"
#include "platform/Workspace.h"
#include "startmenu/view/StartMenuContextMenus.h"
#include "startmenu/view/StartMenuRowDrag.h"
#include "startmenu/view/StartMenuRows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tovrika::startmenu {

int StartMenuFlyouts::levelContaining(const StartRowButton* row) const {
    const auto& levels = stack();
    for (size_t i = 0; i < levels.size(); ++i)
        for (const auto& r : levels[i]->rows)
            if (r == row) return int(i);
    return -1;
}

void StartMenuFlyouts::toggleFlyout(const QString& owner, StartRowButton* ownerRow,
                                    const QList<FlyoutItem>& items) {
    auto& levels = stage_.scene().flyouts;
    std::optional<QRectF> ownerRect;
    if (ownerRow && ownerRow->window() && ownerRow->window()->isVisible())
        ownerRect = stage_.globalFrame(ownerRow);
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i]->owner == owner) {
            closeFlyoutLevels(int(i));
            return;
        }
    const int containing = levelContaining(ownerRow);
    closeFlyoutLevels(containing >= 0 ? containing + 1 : 0);
    if (!stage_.panel()) return;
    auto screen = stage_.menuScreen();
    if (!screen) return;

    auto level = std::make_unique<FlyoutLevel>();
    level->owner = owner;
    level->ownerRow = ownerRow;
    const bool parentLeft = containing >= 0 && levels[containing]->cascadesLeft;
    const FlyoutPlacement place =
        flyoutFrame(screen->frame, screen->visibleFrame, stage_.bar().barHeight(), int(items.size()),
                    ownerRect, stage_.globalFrame(stage_.panel()), parentLeft);
    level->cascadesLeft = place.cascadesLeft;
    level->panel = makeFlyoutPanel(*level, items);
    level->panel->setGeometry(place.frame.toRect());
    level->panel->show();
    level->panel->raise();
    levels.push_back(std::move(level));
    const auto& titles = stage_.scene().baseTitles;
    if (ownerRow && titles.contains(owner)) ownerRow->setText(titles.value(owner) + openMark());
}

void StartMenuFlyouts::closeFlyoutLevels(int from) {
    auto& levels = stage_.scene().flyouts;
    if (from < 0 || from >= int(levels.size())) return;
    const auto& titles = stage_.scene().baseTitles;
    for (size_t i = size_t(from); i < levels.size(); ++i) {
        FlyoutLevel& level = *levels[i];
        if (level.panel) level.panel->hide();
        if (level.ownerRow && titles.contains(level.owner))
            level.ownerRow->setText(titles.value(level.owner) + closedMark());
        retire(level.panel);
    }
    levels.resize(size_t(from));
}

std::unique_ptr<StartMenuWindow> StartMenuFlyouts::makeFlyoutPanel(FlyoutLevel& level,
                                                                   const QList<FlyoutItem>& items) {
    auto window = std::make_unique<StartMenuWindow>();
    window->setWindowTitle(QStringLiteral("Tovrika start menu folder"));
    for (const FlyoutItem& item : items) {
        StartRowButton* row = nullptr;
        window->list()->addWidget(makeFlyoutRow(item, row));
        level.rows << row;
    }
    window->rows = level.rows;
    return window;
}

QWidget* StartMenuFlyouts::withStar(StartRowButton* row, const QString& path) {
    auto* container = new QWidget;
    container->setFixedHeight(int(menuRowHeight));
    auto* h = new QHBoxLayout(container);
    h->setContentsMargins(0, 0, 6, 0);
    h->setSpacing(2);
    h->addWidget(row, 1);
    h->addWidget(rows_.makeFavoriteStar(path), 0, Qt::AlignVCenter);
    return container;
}

QWidget* StartMenuFlyouts::makeFlyoutRow(const FlyoutItem& item, StartRowButton*& row) {
    StartMenuRowFactory& rows = rows_;
    row = rows.makeRow(item.title + (item.opensFlyout() ? closedMark() : QString()));
    row->bundlePath = item.subPath ? "favfolder:" + favPathString(*item.subPath) : item.path;
    row->favParentPath = item.favParent;
    row->favChildIndex = item.childIndex;
    row->favNodePath = item.subPath;
    StartRowButton* r = row;
    const QString path = item.path;
    if (item.isMore) {
        QFont f = row->font();
        f.setItalic(true);
        row->setFont(f);
        QObject::connect(row, &QPushButton::clicked, &stage_, [this, r] { flyoutFileClicked(r); });
        return row;
    }
    if (item.subPath) {
        row->symbolImage = columnSymbol(item.symbol.value_or(defaultFolderSymbol), 14);
        row->tint = stage_.bar().accentColor();
        rows.setFlyoutAction(row, row->bundlePath, [this](StartRowButton* s) { favFolderClicked(s); });
        row->menuProvider = [this, sub = *item.subPath] { return contextMenus_.makeFolderContextMenu(sub); };
        drag_.makeDraggable(row, DragRowKind::subfolder);
        return row;
    }
    row->iconLoader = rows.iconLoader(item.path, item.title);
    if (item.isApp) {
        QObject::connect(row, &QPushButton::clicked, &stage_, [this, r] { startMenuRowClicked(r); });
        row->menuProvider = [this, path] { return contextMenus_.makeStartItemMenu(path, true); };
        drag_.makeDraggable(row, item.favParent ? DragRowKind::folderApp : DragRowKind::otherApp);
        return withStar(row, path);
    }
    if (item.isDir)
        rows.setFlyoutAction(row, path, [this](StartRowButton* s) { startFolderRowClicked(s); });
    else
        QObject::connect(row, &QPushButton::clicked, &stage_, [this, r] { flyoutFileClicked(r); });
    row->menuProvider = [this, path] { return contextMenus_.makeStartItemMenu(path, false); };
    return row;
}

void StartMenuFlyouts::allProgramsRowClicked(StartRowButton* sender) {
    toggleFlyout("apps", sender, allProgramsItems(stage_.scene().allApps));
}

void StartMenuFlyouts::startFolderRowClicked(StartRowButton* sender) {
    if (!sender || sender->bundlePath.isEmpty()) return;
    toggleFlyout(sender->bundlePath, sender, directoryItems(sender->bundlePath, stage_.scene().allApps));
}

void StartMenuFlyouts::favFolderClicked(StartRowButton* sender) {
    if (!sender || !sender->bundlePath.startsWith("favfolder:")) return;
    const FavPath path = favPathInts(sender->bundlePath.mid(int(qstrlen("favfolder:"))));
    const auto node = stage_.store().favNode(path);
    if (!node) return;
    toggleFlyout("favfolder:" + favPathString(path), sender,
                 favoriteFolderItems(childrenOf(*node), path, stage_.scene().allApps, translateCategory,
                                     &stage_.applications()));
}

void StartMenuFlyouts::flyoutFileClicked(StartRowButton* sender) {
    if (!sender || sender->bundlePath.isEmpty()) return;
    const QString path = sender->bundlePath;
    stage_.closeStartMenu();
    workspace_.openFile(path);
}

void StartMenuFlyouts::startMenuRowClicked(StartRowButton* sender) {
    if (!sender || sender->bundlePath.isEmpty()) return;
    const QString path = sender->bundlePath;
    stage_.closeStartMenu();
    workspace_.openApplication(path);
}

} // namespace tovrika::startmenu
