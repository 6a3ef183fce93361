#pragma once
// The cascading flyouts: "All programs", the home folders' contents and the favourite folders,
// each level a window beside the row that opened it; and what a click on one of their rows does.
#include "startmenu/StartMenuLayout.h"
#include "startmenu/view/StartMenuStage.h"

#include <QString>
#include <memory>
#include <vector>

namespace tovrika::startmenu {

class StartMenuContextMenus;
class StartMenuRowDrag;
class StartMenuRowFactory;

class StartMenuFlyouts {
public:
    StartMenuFlyouts(StartMenuStage& stage, StartMenuRowFactory& rows, StartMenuContextMenus& contextMenus,
                     StartMenuRowDrag& drag, platform::Workspace& workspace)
        : stage_(stage), rows_(rows), contextMenus_(contextMenus), drag_(drag), workspace_(workspace) {}

    const std::vector<std::unique_ptr<FlyoutLevel>>& stack() const { return stage_.scene().flyouts; }
    // Opens the flyout keyed `owner` beside `ownerRow`, or closes it (and the ones it opened)
    // when it is open.
    void toggleFlyout(const QString& owner, StartRowButton* ownerRow, const QList<FlyoutItem>& items);
    void closeFlyoutLevels(int from);

    void allProgramsRowClicked(StartRowButton* sender);
    void startFolderRowClicked(StartRowButton* sender);
    void favFolderClicked(StartRowButton* sender);
    // A file or "more" row: opens the path, closing the menu.
    void flyoutFileClicked(StartRowButton* sender);
    // An application row: launches it, closing the menu.
    void startMenuRowClicked(StartRowButton* sender);

private:
    std::unique_ptr<StartMenuWindow> makeFlyoutPanel(FlyoutLevel& level, const QList<FlyoutItem>& items);
    // The row of one item and the widget that holds it in the list.
    QWidget* makeFlyoutRow(const FlyoutItem& item, StartRowButton*& row);
    QWidget* withStar(StartRowButton* row, const QString& path);
    int levelContaining(const StartRowButton* row) const;

    StartMenuStage& stage_;
    StartMenuRowFactory& rows_;
    StartMenuContextMenus& contextMenus_;
    StartMenuRowDrag& drag_;
    platform::Workspace& workspace_;
};

} // namespace tovrika::startmenu
