#pragma once
// Lays out the main panel's list: "All programs", the favourite folders and applications, the
// home folders, the search, web-app and run rows and the power rows.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace tovrika::startmenu {

class StartMenuCommands;
class StartMenuContextMenus;
class StartMenuFlyouts;
class StartMenuRowDrag;
class StartMenuRowFactory;
class StartMenuSessionActions;
class StartMenuStage;
class StartRowButton;

class StartMenuPanelBuilder {
public:
    StartMenuPanelBuilder(StartMenuStage& stage, StartMenuRowFactory& rows, StartMenuFlyouts& flyouts,
                          StartMenuContextMenus& contextMenus, StartMenuRowDrag& drag,
                          StartMenuCommands& commands, StartMenuSessionActions& session)
        : stage_(stage), rows_(rows), flyouts_(flyouts), contextMenus_(contextMenus), drag_(drag),
          commands_(commands), session_(session) {}

    // Fills the scene's new, empty panel.
    void build();
    // A favourite application's row with its star, counted among the rows; the caller places it.
    StartRowButton* buildFavoriteAppRow(const QString& path);

private:
    // The stored favourites that exist, each under the path the scan lists it by.
    QStringList existingFavorites() const;
    void addSeparator();
    void addGridRow(const QList<StartRowButton*>& cells);
    void addFullWidth(QWidget* w);
    void addAllProgramsRow();
    void addFavoriteFolderRows();
    void addHomeFolderRows();
    void addFolderRow(const QString& path, const QString& title, const QString& symbol);
    void addSearchRow();
    void addWebAppRow();
    void addRunRow();
    void addPowerRows();

    StartMenuStage& stage_;
    StartMenuRowFactory& rows_;
    StartMenuFlyouts& flyouts_;
    StartMenuContextMenus& contextMenus_;
    StartMenuRowDrag& drag_;
    StartMenuCommands& commands_;
    StartMenuSessionActions& session_;
};

} // namespace tovrika::startmenu
