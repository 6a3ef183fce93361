#include "startmenu/view/StartMenuComponents.h"

namespace tovrika::startmenu {

StartMenuComponents::StartMenuComponents(StartMenuPeers peers, StartMenuHooks hooks)
    : stage(peers, std::move(hooks)),
      // The open buttons and stars act through parts made after the factory.
      rowFactory(stage, {[this](StartRowButton* b) { flyouts.flyoutFileClicked(b); },
                         [this](StartRowButton* star) { favorites.toggleFavoriteStar(star); }}),
      drag(stage), commands(stage), session(stage),
      // A new favourite's row is the panel's, with its menu, drag and star.
      favorites(stage, rowFactory, [this](const QString& path) { return panelBuilder.buildFavoriteAppRow(path); }),
      contextMenus(stage, favorites), flyouts(stage, rowFactory, contextMenus, drag), monitors(stage, drag),
      panelBuilder(stage, rowFactory, flyouts, contextMenus, drag, commands, session) {}

} // namespace tovrika::startmenu
