#pragma once
// The start menu as the bar sees it: the panel owns one while the bar runs, made by the factory
// that the running program installs, and destroys it with the bar so no menu, flyout or monitor
// outlives it.
namespace tovrika {

class TaskbarStartMenu {
public:
    virtual ~TaskbarStartMenu() = default;
    // The start button's action: opens the menu above the bar, or closes it when it is open.
    virtual void showAllApps() = 0;
    // Closes the menu and drops its panel, rows, flyouts and monitors.
    virtual void destroyStartMenu() = 0;
    virtual bool isVisible() const = 0;
};

} // namespace tovrika
