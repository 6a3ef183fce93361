#include "startmenu/view/StartMenuContextMenus.h"
#include "platform/FileManager.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "startmenu/view/StartMenuDialogs.h"
#include "startmenu/view/StartMenuFavorites.h"
#include "startmenu/view/StartMenuStage.h"

#include <QFileInfo>
#include <QMenu>

namespace tovrika::startmenu {

QAction* StartMenuContextMenus::add(QMenu* into, const QString& title, const QVariant& data,
                                    std::function<void(QVariant)> act) {
    QAction* a = into->addAction(title);
    a->setData(data);
    QObject::connect(a, &QAction::triggered, &stage_, [a, act = std::move(act)] { act(a->data()); });
    return a;
}

void StartMenuContextMenus::addFolderChoices(QMenu* menu, const QString& path) {
    FolderCommands& commands = stage_.folderCommands();
    QMenu* folders = menu->addMenu(menuText("Add to folder"));
    const Forest forest = stage_.store().favoriteFolders();
    for (const FolderMenuEntry& entry : folderMenuEntries(forest, path, translateCategory))
        add(folders, entry.title, entry.represented,
            [&commands](const QVariant& v) { commands.addAppToFolder(v); });
    if (!forest.isEmpty()) folders->addSeparator();
    add(folders, menuText("New folder…"), path,
        [&commands](const QVariant& v) { commands.newFolderWithApp(v); });
}

QMenu* StartMenuContextMenus::makeStartItemMenu(const QString& path, bool isApp) {
    auto* menu = new QMenu;
    if (isApp) {
        const bool favorite = stage_.store().isFavorite(path);
        add(menu, favorite ? menuText("Remove from favorites") : menuText("Add to favorites"), path,
            [this](const QVariant& v) { favorites_.toggleStartFavorite(v); });
        addFolderChoices(menu, path);
        menu->addSeparator();
    }
    add(menu, menuText("Open enclosing folder"), path, [this](const QVariant& v) { ctxOpenEnclosing(v); });
    add(menu, menuText("Copy path"), path, [this](const QVariant& v) { ctxCopyPath(v); });
    add(menu, menuText("Get Info"), path, [this](const QVariant& v) { ctxGetInfo(v); });
    if (!isApp && QFileInfo(path).isDir()) {
        menu->addSeparator();
        FolderCommands& commands = stage_.folderCommands();
        add(menu, menuText("New folder"), path, [&commands](const QVariant& v) { commands.ctxNewFolder(v); });
    }
    return menu;
}

QMenu* StartMenuContextMenus::makeFolderContextMenu(const FavPath& nodePath) {
    auto* menu = new QMenu;
    FolderCommands& commands = stage_.folderCommands();
    const QString pathString = favPathString(nodePath);
    add(menu, menuText("Rename folder"), pathString,
        [&commands](const QVariant& v) { commands.renameFavFolder(v); });
    add(menu, menuText("New subfolder…"), pathString,
        [&commands](const QVariant& v) { commands.newSubfolderInFolder(v); });
    QMenu* create = menu->addMenu(menuText("Create folder"));
    for (const AppCategory& c : appCategories())
        add(create, translateCategory(c.name), c.name,
            [&commands](const QVariant& v) { commands.createPresetFolder(v); });
    QMenu* icons = menu->addMenu(menuText("Choose icon"));
    for (const QString& symbol : folderIconChoices()) {
        QAction* a = add(icons, QStringLiteral(" "), QVariantMap{{"path", pathString}, {"symbol", symbol}},
                         [&commands](const QVariant& v) { commands.chooseFolderIcon(v); });
        const QImage picture = symbolPicture(symbol, 15);
        if (!picture.isNull()) a->setIcon(QIcon(QPixmap::fromImage(picture)));
        a->setToolTip(symbol);
    }
    menu->addSeparator();
    add(menu, menuText("Delete folder"), pathString,
        [&commands](const QVariant& v) { commands.deleteFavFolder(v); });
    return menu;
}

void StartMenuContextMenus::ctxOpenEnclosing(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    stage_.closeStartMenu();
    const QString path = value.toString();
    if (fileManager_ && fileManager_->reveal({path})) return;
    workspace_.reveal(path);
}

void StartMenuContextMenus::ctxCopyPath(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    pasteboard_.clearContents();
    pasteboard_.setString(value.toString());
}

void StartMenuContextMenus::ctxGetInfo(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    stage_.closeStartMenu();
    if (fileManager_) fileManager_->showItemProperties({value.toString()});
}

} // namespace tovrika::startmenu
