#pragma once
// What the start menu offers the hotkeys.
namespace tovrika {

class StartMenuControl {
public:
    static constexpr const char* providerName = "start menu";
    virtual ~StartMenuControl() = default;
    // Toggles the start menu at the taskbar's start button, as the button's own click does.
    // False (and nothing shown) while the bar has no start button.
    virtual bool showAllApps() = 0;
};

} // namespace tovrika
