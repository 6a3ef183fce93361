#include "startmenu/view/StartMenuComponents.h"

namespace tovrika::startmenu {

StartMenuComponents::StartMenuComponents(StartMenuPeers peers, StartMenuHooks hooks,
                                         const StartMenuServices& services)
    : stage(peers, std::move(hooks), services),
      // The open buttons and stars act through parts made after the factory.
      rowFactory(stage, {[this](StartRowButton* b) { flyouts.flyoutFileClicked(b); },
                         [this](StartRowButton* star) { favorites.toggleFavoriteStar(star); }}),
      drag(stage), commands(stage, {services.workspace, services.scheduler, services.processes,
                                    services.fileManager, services.eventTaps}),
      session(stage, services.scheduler, services.power),
      // A new favourite's row is the panel's, with its menu, drag and star.
      favorites(stage, rowFactory,
                [this](const QString& path) { return panelBuilder.buildFavoriteAppRow(path); }),
      contextMenus(stage, favorites, services.workspace, services.pasteboard, services.fileManager),
      flyouts(stage, rowFactory, contextMenus, drag, services.workspace),
      monitors(stage, drag, services.pointer, &services.scheduler),
      panelBuilder(stage, rowFactory, flyouts, contextMenus, drag, commands, session) {}

} // namespace tovrika::startmenu
