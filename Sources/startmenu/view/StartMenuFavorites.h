#pragma once
// The favourite stars: starring an application stores it and shows its row in the open menu at
// once; taking the star off removes the row, the favourite and its folder leaves.
#include <QString>
#include <QVariant>

namespace tovrika::startmenu {

class StartMenu;
class StartRowButton;

class StartMenuFavorites {
public:
    explicit StartMenuFavorites(StartMenu& menu) : menu_(menu) {}

    void toggleFavoriteStar(StartRowButton* star);
    void toggleStartFavorite(const QVariant& path);
    void liveAddFavorite(const QString& path);
    void liveRemoveFavorite(const QString& path);

private:
    // Where a new favourite row goes in the list: after the last favourite row, else after the
    // favourite folders, else after the first separator.
    int insertionIndex() const;

    StartMenu& menu_;
};

} // namespace tovrika::startmenu
