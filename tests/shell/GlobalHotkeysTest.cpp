#include "shell/GlobalHotkeys.h"
#include "shell/BackendTable.h"
#include "shell/ShellFixture.h"

namespace tovrika::test {
namespace {

using namespace platform::EventFlags;

class GlobalHotkeysTest : public ShellFixture {};

// The table's actions go to the providers it was given, not to the fixture's.
TEST_F(GlobalHotkeysTest, ActionsReachTheProvidersItWasGiven) {
    auto own = std::make_shared<RecordingFeatures>();
    GlobalHotkeys keys(settings(), {own->shell, own->taskbar, own->startMenu, own->windows, own->desktop,
                                    own->clipboard, own->capture});
    EXPECT_TRUE(keys.handleHotkey(2, Option));              // Opt+D
    EXPECT_TRUE(keys.handleHotkey(123, Command | Control)); // Cmd+Ctrl+left
    EXPECT_FALSE(keys.handleHotkey(4, Option)) << "Opt+H is no hotkey";
    EXPECT_TRUE(own->calls().isEmpty()) << "queued, not run in the tap's callback";
    scheduler().runPending();
    EXPECT_EQ(own->calls(), QStringList({"toggleShowDesktop", "snapFocusedWindow(0)"}));
    EXPECT_TRUE(features->calls().isEmpty());
    keys.showMessage("hello");
    EXPECT_EQ(own->calls().last(), "showMessage(hello)");
}

// Without a provider the chord is still the suite's (swallowed), its action is dropped with one
// log line per provider, and the window hooks answer no.
TEST_F(GlobalHotkeysTest, AMissingProviderDropsItsActionsWithOneLogLine) {
    GlobalHotkeys keys(settings(), {});
    EXPECT_TRUE(keys.handleHotkey(2, Option));
    EXPECT_TRUE(keys.handleHotkey(2, Option));
    scheduler().runPending();
    EXPECT_EQ(log().lines().count("Tovrika: no taskbar provider installed; its requests are dropped"), 1);
    EXPECT_FALSE(keys.isTitleBarArea({10, 10}));
    EXPECT_FALSE(keys.handleTitleBarDoubleClick({10, 10}));
    EXPECT_FALSE(keys.minimizeHandleMouseDown({10, 10}));
    keys.closeButtonHandleMouseDown({10, 10});
    EXPECT_EQ(
        log().lines().count("Tovrika: no window management provider installed; its requests are dropped"), 1);
    EXPECT_TRUE(features->calls().isEmpty());
}

// Platforms hold back the listed chords before any program sees them, so a chord the table may
// swallow and does not list reaches the program in front as well (paste-to-file's Super+V typed
// "v" into the file manager). Every key with every set of modifiers, in a file manager with a
// picture on the clipboard, where the most chords are taken.
TEST_F(GlobalHotkeysTest, EveryChordItMaySwallowIsListed) {
    features->clipboard->fileManager = true;
    features->clipboard->fileable = true;
    const QList<platform::KeyCombination> listed = hotkeys->hotkeys();
    for (quint16 key = 0; key < 128; ++key)
        for (quint64 bits = 0; bits < 16; ++bits) {
            const quint64 mods = (bits & 1 ? Shift : 0) | (bits & 2 ? Control : 0) | (bits & 4 ? Option : 0) |
                                 (bits & 8 ? Command : 0);
            if (hotkeys->handleHotkey(key, mods)) {
                EXPECT_TRUE(listed.contains(platform::KeyCombination{key, mods}))
                    << "key " << key << " with modifiers " << std::hex << mods;
            }
        }
    scheduler().runPending();
}

TEST(BackendTableTest, EachServiceNamesItsBackendAndWhy) {
    struct Case {
        const char* name;
        BackendFacts facts;
        const char* windowServer;
        const char* eventTaps;
    };
    const Case cases[] = {
        {"X11 with a window manager",
         {true, false, true, true},
         "WindowServer → x11 → DISPLAY is set",
         "EventTaps → x11 → DISPLAY is set"},
        {"no display",
         {false, false, false, false},
         "WindowServer → unsupported → no display",
         "EventTaps → unsupported → no display"},
        {"a bare X server",
         {true, false, false, true},
         "WindowServer → unsupported → the display has no EWMH window manager",
         "EventTaps → x11 → DISPLAY is set"},
        {"X server without XTest",
         {true, false, true, false},
         "WindowServer → x11 → DISPLAY is set",
         "EventTaps → unsupported → the display lacks XInput 2.1 or XTest"},
        {"Wayland only",
         {false, true, false, false},
         "WindowServer → unsupported → no X11 display (Wayland only)",
         "EventTaps → unsupported → no X11 display (Wayland only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = backendTableLines(backendTable(c.facts));
        EXPECT_TRUE(lines.contains(c.windowServer)) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(c.eventTaps)) << lines.join('\n').toStdString();
        // One row per service.
        QStringList services;
        for (const QString& line : lines)
            services << line.section(" → ", 0, 0);
        EXPECT_EQ(services.removeDuplicates(), 0);
    }
    // Without an X11 window system the screens may still be Qt's, and the row says so.
    const QStringList offscreen = backendTableLines(backendTable({false, false, false, false, true}));
    EXPECT_TRUE(offscreen.contains("Screens → qt → no display: the screens Qt knows"))
        << offscreen.join('\n').toStdString();
    EXPECT_TRUE(offscreen.contains("WindowServer → unsupported → no display"));
    EXPECT_TRUE(offscreen.contains("Workspace → linux → no display: what this program launched"));
    EXPECT_TRUE(backendTableLines(backendTable({true, false, true, true}))
                    .contains("Workspace → x11 → DISPLAY is set"));
}

} // namespace
} // namespace tovrika::test
