#pragma once
// The kinds of row the menu and its flyouts show, each wired to the component that acts on it.
#include <QColor>
#include <QIcon>
#include <QString>
#include <functional>

class QFrame;

namespace tovrika::startmenu {

class StartMenuStage;
class StartRowButton;

// The icon of an application, folder or file: the installed entry's, a bundle's picture, the
// theme's icon for the type, else a letter tile.
QIcon iconForPath(const QString& path, const QString& title, const QString& entryIcon);
QFrame* separatorLine(Qt::Orientation orientation);

class StartMenuRowFactory {
public:
    // What the small buttons beside the rows do when clicked.
    struct Actions {
        std::function<void(StartRowButton*)> openClicked;
        std::function<void(StartRowButton*)> starClicked;
    };
    StartMenuRowFactory(StartMenuStage& stage, Actions actions)
        : stage_(stage), actions_(std::move(actions)) {}

    StartRowButton* makeRow(const QString& title, bool bold = false);
    // The small button that opens `path` in the file manager.
    StartRowButton* makeOpenButton(const QString& path);
    // The favourite star of the application at `path`.
    StartRowButton* makeFavoriteStar(const QString& path);
    void updateStar(StartRowButton* star, bool isFavorite);
    StartRowButton* makeActionRow(const QString& title, const QString& symbol, double pointSize,
                                  const QColor& tint, std::function<void()> action);
    // A row whose click (and resting pointer) opens a flyout keyed `key`.
    void setFlyoutAction(StartRowButton* row, const QString& key,
                         std::function<void(StartRowButton*)> action);
    // The icon loader of an application or file row.
    std::function<QIcon()> iconLoader(const QString& path, const QString& title) const;

private:
    StartMenuStage& stage_;
    Actions actions_;
};

} // namespace tovrika::startmenu
