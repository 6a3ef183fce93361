#pragma once
// The platform services the settings window and its pages use.
namespace tovrika {

class MainMenu;

namespace platform {
class ApplicationHost;
class Bundle;
class Defaults;
class EventTaps;
class LoginItems;
class Processes;
class Scheduler;
class Workspace;
} // namespace platform

struct SettingsServices {
    platform::Scheduler& scheduler;
    platform::ApplicationHost& application;
    platform::Workspace& workspace;
    // The role's menus, shown in the window's menu bar.
    MainMenu& mainMenu;
    // Without processes the desktop panel's rows, without taps the Fn remap rows, show why they
    // are off; without login items the login box stays off.
    platform::Processes* processes = nullptr;
    platform::EventTaps* eventTaps = nullptr;
    platform::LoginItems* loginItems = nullptr;
    // The feedback page's version and server address.
    const platform::Bundle* bundle = nullptr;
    const platform::Defaults* defaults = nullptr;
};

} // namespace tovrika
