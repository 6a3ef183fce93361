#pragma once
// The favourite stars: starring an application stores it and shows its row in the open menu at
// once; taking the star off removes the row, the favourite and its folder leaves.
#include <QString>
#include <QVariant>
#include <functional>

namespace tovrika::startmenu {

class StartMenuStage;
class StartMenuRowFactory;
class StartRowButton;

class StartMenuFavorites {
public:
    // `makeRow` makes a favourite application's row, counted among the rows; the caller places it.
    using RowMaker = std::function<StartRowButton*(const QString& path)>;
    StartMenuFavorites(StartMenuStage& stage, StartMenuRowFactory& rows, RowMaker makeRow)
        : stage_(stage), rows_(rows), makeRow_(std::move(makeRow)) {}

    void toggleFavoriteStar(StartRowButton* star);
    void toggleStartFavorite(const QVariant& path);
    void liveAddFavorite(const QString& path);
    void liveRemoveFavorite(const QString& path);

private:
    // Where a new favourite row goes in the list: after the last favourite row, else after the
    // favourite folders, else after the first separator.
    int insertionIndex() const;

    StartMenuStage& stage_;
    StartMenuRowFactory& rows_;
    RowMaker makeRow_;
};

} // namespace tovrika::startmenu
