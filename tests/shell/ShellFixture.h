#pragma once
// The simulated world of the shell: the keyboard services, the status bar, login items, opened
// addresses and a recording double of every subsystem's provider.
#include "app/AppMode.h"
#include "app/Settings.h"
#include "keyboard/KeyboardFixture.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimStatusBar.h"
#include "platform/sim/SimUrlEvents.h"
#include "shell/AppDelegate.h"
#include "shell/GlobalHotkeys.h"
#include "support/HotkeyProviders.h"
#include "support/KeyboardServicesInstalled.h"
#include "support/RunningApp.h"
#include "support/doubles/RecordingFeatures.h"
#include "ui/MainMenu.h"
#include <optional>

namespace tovrika::test {

class ShellFixture : public KeyboardFixture {
protected:
    void SetUp() override {
        KeyboardFixture::SetUp();
        AppMode::overrideForTesting(false);
        platform::install<platform::StatusBar>(statusBar);
        platform::install<platform::LoginItems>(loginItems);
        platform::install<platform::UrlEvents>(urlEvents);
        ownSettings.emplace(*world.defaults, *world.notifications);
        hotkeys = std::make_unique<GlobalHotkeys>(settings(), hotkeyProviders(*features));
        world.bundle->set(
            "/Applications/Tovrika.app",
            QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"}, {"CFBundleExecutable", "Tovrika"}});
    }
    void TearDown() override {
        AppMode::overrideForTesting(std::nullopt);
        KeyboardFixture::TearDown();
    }

    Settings& settings() { return *ownSettings; }
    bool flag(Settings::Key key, bool d) const { return ownSettings->flag(key, d); }
    void setFlag(Settings::Key key, bool v) { ownSettings->set(v, key); }

    std::shared_ptr<platform::sim::SimStatusBar> statusBar = std::make_shared<platform::sim::SimStatusBar>();
    std::shared_ptr<platform::sim::SimLoginItems> loginItems =
        std::make_shared<platform::sim::SimLoginItems>();
    std::shared_ptr<platform::sim::SimUrlEvents> urlEvents = std::make_shared<platform::sim::SimUrlEvents>();
    std::shared_ptr<RecordingFeatures> features = std::make_shared<RecordingFeatures>();
    // The menus the test's delegates install and its windows show.
    MainMenu mainMenu;
    // What the suite's delegate is handed: the recording providers.
    AppDelegate::Providers delegateProviders() const {
        return {*features->shell,   *features->taskbar,   *features->windows,
                *features->desktop, *features->clipboard, *features->capture};
    }
    // The keyboard's services over what the registry holds now, with the fixture's synthesizer and
    // presence.
    KeyboardServices keyboard() { return installedKeyboardServices(*synthesizer, *presence); }
    // The settings over the world's defaults and the event tap's hooks over the recording
    // providers; remade with each world.
    std::optional<Settings> ownSettings;
    std::unique_ptr<GlobalHotkeys> hotkeys;
};

} // namespace tovrika::test
