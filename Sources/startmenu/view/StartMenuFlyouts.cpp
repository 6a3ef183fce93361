#include "startmenu/view/StartMenuFlyouts.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "startmenu/view/StartMenu.h"
#include "startmenu/view/StartMenuContextMenus.h"
#include "startmenu/view/StartMenuRowDrag.h"
#include "startmenu/view/StartMenuRows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tovrika::startmenu {

FlyoutLevel::~FlyoutLevel() = default;

int StartMenuFlyouts::levelContaining(const StartRowButton* row) const {
    for (size_t i = 0; i < stack_.size(); ++i)
        for (const auto& r : stack_[i]->rows)
            if (r == row) return int(i);
    return -1;
}

void StartMenuFlyouts::toggleFlyout(const QString& owner, StartRowButton* ownerRow,
                                    const QList<FlyoutItem>& items) {
    std::optional<QRectF> ownerRect;
    if (ownerRow && ownerRow->window() && ownerRow->window()->isVisible())
        ownerRect = menu_.globalFrame(ownerRow);
    for (size_t i = 0; i < stack_.size(); ++i)
        if (stack_[i]->owner == owner) {
            closeFlyoutLevels(int(i));
            return;
        }
    const int containing = levelContaining(ownerRow);
    closeFlyoutLevels(containing >= 0 ? containing + 1 : 0);
    if (!menu_.panel()) return;
    auto screen = menuScreen();
    if (!screen) return;

    auto level = std::make_unique<FlyoutLevel>();
    level->owner = owner;
    level->ownerRow = ownerRow;
    const bool parentLeft = containing >= 0 && stack_[containing]->cascadesLeft;
    const FlyoutPlacement place =
        flyoutFrame(screen->frame, screen->visibleFrame, menu_.bar().barHeight(), int(items.size()),
                    ownerRect, menu_.globalFrame(menu_.panel()), parentLeft);
    level->cascadesLeft = place.cascadesLeft;
    level->panel = makeFlyoutPanel(*level, items);
    level->panel->setGeometry(place.frame.toRect());
    level->panel->show();
    level->panel->raise();
    stack_.push_back(std::move(level));
    const auto& titles = menu_.baseTitles();
    if (ownerRow && titles.contains(owner)) ownerRow->setText(titles.value(owner) + openMark());
}

void StartMenuFlyouts::closeFlyoutLevels(int from) {
    if (from < 0 || from >= int(stack_.size())) return;
    const auto& titles = menu_.baseTitles();
    for (size_t i = size_t(from); i < stack_.size(); ++i) {
        FlyoutLevel& level = *stack_[i];
        if (level.panel) level.panel->hide();
        if (level.ownerRow && titles.contains(level.owner))
            level.ownerRow->setText(titles.value(level.owner) + closedMark());
        retire(level.panel);
    }
    stack_.resize(size_t(from));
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
    h->addWidget(menu_.rowFactory().makeFavoriteStar(path), 0, Qt::AlignVCenter);
    return container;
}

QWidget* StartMenuFlyouts::makeFlyoutRow(const FlyoutItem& item, StartRowButton*& row) {
    StartMenuRowFactory& rows = menu_.rowFactory();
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
        QObject::connect(row, &QPushButton::clicked, &menu_, [this, r] { flyoutFileClicked(r); });
        return row;
    }
    if (item.subPath) {
        row->symbolImage = columnSymbol(item.symbol.value_or(defaultFolderSymbol), 14);
        row->tint = menu_.bar().accentColor();
        rows.setFlyoutAction(row, row->bundlePath, [this](StartRowButton* s) { favFolderClicked(s); });
        row->menuProvider = [this, sub = *item.subPath] {
            return menu_.contextMenus().makeFolderContextMenu(sub);
        };
        menu_.drag().makeDraggable(row, DragRowKind::subfolder);
        return row;
    }
    row->iconLoader = rows.iconLoader(item.path, item.title);
    if (item.isApp) {
        QObject::connect(row, &QPushButton::clicked, &menu_, [this, r] { startMenuRowClicked(r); });
        row->menuProvider = [this, path] { return menu_.contextMenus().makeStartItemMenu(path, true); };
        menu_.drag().makeDraggable(row, item.favParent ? DragRowKind::folderApp : DragRowKind::otherApp);
        return withStar(row, path);
    }
    if (item.isDir)
        rows.setFlyoutAction(row, path, [this](StartRowButton* s) { startFolderRowClicked(s); });
    else
        QObject::connect(row, &QPushButton::clicked, &menu_, [this, r] { flyoutFileClicked(r); });
    row->menuProvider = [this, path] { return menu_.contextMenus().makeStartItemMenu(path, false); };
    return row;
}

void StartMenuFlyouts::allProgramsRowClicked(StartRowButton* sender) {
    toggleFlyout("apps", sender, allProgramsItems(menu_.allApps()));
}

void StartMenuFlyouts::startFolderRowClicked(StartRowButton* sender) {
    if (!sender || sender->bundlePath.isEmpty()) return;
    toggleFlyout(sender->bundlePath, sender, directoryItems(sender->bundlePath, menu_.allApps()));
}

void StartMenuFlyouts::favFolderClicked(StartRowButton* sender) {
    if (!sender || !sender->bundlePath.startsWith("favfolder:")) return;
    const FavPath path = favPathInts(sender->bundlePath.mid(int(qstrlen("favfolder:"))));
    const auto node = menu_.store().favNode(path);
    if (!node) return;
    toggleFlyout("favfolder:" + favPathString(path), sender,
                 favoriteFolderItems(childrenOf(*node), path, menu_.allApps(), translateCategory,
                                     &menu_.applications()));
}

void StartMenuFlyouts::flyoutFileClicked(StartRowButton* sender) {
    if (!sender || sender->bundlePath.isEmpty()) return;
    const QString path = sender->bundlePath;
    menu_.closeStartMenu();
    platform::service<platform::Workspace>().openFile(path);
}

void StartMenuFlyouts::startMenuRowClicked(StartRowButton* sender) {
    if (!sender || sender->bundlePath.isEmpty()) return;
    const QString path = sender->bundlePath;
    menu_.closeStartMenu();
    platform::service<platform::Workspace>().openApplication(path);
}

} // namespace tovrika::startmenu
