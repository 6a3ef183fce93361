#pragma once
// Lays out the main panel's list: "All programs", the favourite folders and applications, the
// home folders, the search, web-app and run rows and the power rows.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace tovrika::startmenu {

class StartMenu;
class StartRowButton;

class StartMenuPanelBuilder {
public:
    explicit StartMenuPanelBuilder(StartMenu& menu) : menu_(menu) {}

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

    StartMenu& menu_;
};

} // namespace tovrika::startmenu
