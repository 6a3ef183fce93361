#pragma once
// The clipboard, the hotkeys and the keyboard tap as main() makes them, over the services
// installPlatformServices() gave; the shell's messages and the desktop's requests are recorded.
#include "X11Session.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "clipboard/ClipboardProvider.h"
#include "platform/Services.h"
#include "shell/FeatureServices.h"
#include "shell/GlobalHotkeys.h"
#include "support/SuiteTap.h"
#include "support/doubles/RecordingDesktopActions.h"
#include "support/doubles/RecordingShellActions.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tovrika::test {

class SuiteKeysTest : public ::testing::Test {
protected:
    void startSuiteKeys(const platform::PlatformServices& os) {
        settings = std::make_unique<Settings>(os.defaults, os.notifications);
        AppMode::overrideForTesting(false);
        clipboard = std::make_shared<ClipboardProvider>(*shell, clipboardServices(os));
        GlobalHotkeys::Providers providers;
        providers.clipboard = clipboard;
        providers.shell = shell;
        providers.desktop = desktop;
        hotkeys = std::make_unique<GlobalHotkeys>(*settings, providers);
        suiteTap = std::make_unique<SuiteTap>(os, *settings, hotkeys.get());
        synthesizer = &suiteTap->synthesizer;
        ASSERT_TRUE(suiteTap->tap.createTap());
    }
    // True once the clipboard menu is open and on screen, within 20 s.
    static bool menuShows() {
        return X11Session::waitFor(
            [] {
                QWidget* menu = QApplication::activePopupWidget();
                return menu && menu->windowHandle() && menu->windowHandle()->isExposed();
            },
            20);
    }
    // In the reverse order of the start: the tap lets go of its keys before the services end.
    void stopSuiteKeys() {
        synthesizer = nullptr;
        suiteTap.reset();
        hotkeys.reset();
        clipboard.reset();
        settings.reset();
        AppMode::overrideForTesting(std::nullopt);
    }

    std::unique_ptr<Settings> settings;
    std::shared_ptr<RecordingShellActions> shell = std::make_shared<RecordingShellActions>();
    std::shared_ptr<RecordingDesktopActions> desktop = std::make_shared<RecordingDesktopActions>();
    std::shared_ptr<ClipboardProvider> clipboard;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<SuiteTap> suiteTap;
    EventSynthesizer* synthesizer = nullptr;
};

} // namespace tovrika::test
