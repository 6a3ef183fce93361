// The suite's own keys on a real desktop, over the services as main() installs them (Xvfb, openbox,
// an us,ru keymap): the paste it posts after a clipboard pick, or of a staged file, reaches the
// program in front although the suite grabs the same chord, in every lock combination; paste to
// file really puts a file into the folder pcmanfm-qt shows; the chords the user presses and the
// suite acts on never reach the program; and no modifier the suite presses for the user stays down.
// Keys come from the server's keyboard device and through xdotool (the XTEST device).
#include "KeyboardDevices.h"
#include "PrivateDesktopMain.h"
#include "SuiteKeys.h"
#include "X11Session.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardPopups.h"
#include "clipboard/ClipboardProvider.h"
#include "platform/Services.h"
#include "platform/x11/X11Connection.h"
#include "shell/BackendTable.h"
#include "shell/FeatureServices.h"
#include "support/SuiteBundle.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>
#include <map>

namespace tovrika::test {
namespace {

// The desktop every test of this program shares; this program's own clipboard is on it.
X11Session* desktopSession = nullptr;

constexpr quint8 shiftKey = 50, ctrlKey = 37, altKey = 64, superKey = 133, vKey = 55, sKey = 39,
                 graveKey = 49;
constexpr quint8 capsMask = XCB_MOD_MASK_LOCK, numMask = XCB_MOD_MASK_2;
// Shift, Control, Alt and Super as the server's core state has them.
constexpr quint16 heldMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

class SuitePasteX11Test : public SuiteKeysTest {
protected:
    void SetUp() override {
        session = desktopSession;
        ASSERT_TRUE(session && session->started());
        session->run("setxkbmap", {"-layout", "us,ru"});
        platform::services().clear();
        ASSERT_TRUE(bundle.isValid());
        const QString executable = writeSuiteBundle(bundle.path());
        ASSERT_FALSE(executable.isEmpty());
        installed = std::make_unique<InstalledPlatform>(installPlatformServices(executable));
        ASSERT_TRUE(installed->facts.windowSystemX11 && installed->facts.keyboardX11);
        const platform::PlatformServices& os = installed->services;
        ASSERT_TRUE(X11Session::waitFor([&] { return os.inputSources.keyboardSources().size() == 2; }));
        x = platform::x11::X11Connection::open(session->display());
        ASSERT_TRUE(x);
        free(xcb_xkb_use_extension_reply(x->connection(), xcb_xkb_use_extension(x->connection(), 1, 0),
                                         nullptr));
        typist = std::make_unique<Typist>(session->display());
        ASSERT_TRUE(typist->ready());
        startSuiteKeys(os);
    }
    void TearDown() override {
        for (QProcess* p : {&window, &fileManager, &editor})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(60000);
            }
        stopSuiteKeys();
        x.reset();
        installed.reset();
        platform::services().clear();
    }

    QProcessEnvironment environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", session->display());
        env.remove("QT_QPA_PLATFORM");
        return env;
    }
    // Runs xdotool while the event loop turns, as the suite must see its keys as they come.
    bool xdotool(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start("xdotool", args);
        return p.waitForStarted(60000) &&
               X11Session::waitFor([&] { return p.state() == QProcess::NotRunning; }, 60) &&
               p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    void startWindow() {
        window.setProcessEnvironment(environment());
        window.start(TOVRIKA_X11_TEXT_WINDOW, {"Tovrika text", "line"});
        ASSERT_TRUE(window.waitForStarted(60000));
        session->run("xdotool", {"search", "--sync", "--name", "Tovrika text", "windowactivate", "--sync"});
        ASSERT_TRUE(X11Session::waitFor([&] {
            session->run("xdotool", {"key", "F5"});
            return readWindow(), keyLines.size() > 0;
        }));
        // The locks an earlier test left on would change what is typed.
        setLocks(0);
    }
    void readWindow() {
        buffer += window.readAllStandardOutput();
        for (qsizetype end; (end = buffer.indexOf('\n')) >= 0; buffer.remove(0, end + 1)) {
            const QString line = QString::fromUtf8(buffer.left(end));
            if (line.startsWith("text:")) text = line.mid(5);
            if (line.startsWith("key:")) keyLines << line.mid(4);
            if (line == "cleared") ++clears;
        }
    }
    void clearWindow() {
        const int before = clears;
        window.write("clear\n");
        ASSERT_TRUE(X11Session::waitFor([&] { return readWindow(), clears > before; }));
    }
    bool textBecomes(const QString& expected) {
        return X11Session::waitFor([&] { return readWindow(), text == expected; }, 20);
    }
    // Toggles Caps Lock and Num Lock to `locks` and waits until the server has them.
    void setLocks(quint8 locks) {
        const quint8 now = lockedModifiers(session->display());
        QStringList toggles;
        if ((now ^ locks) & numMask) toggles << "Num_Lock";
        if ((now ^ locks) & capsMask) toggles << "Caps_Lock";
        if (!toggles.isEmpty()) {
            ASSERT_TRUE(xdotool(QStringList{"key", "--delay", "20"} + toggles));
        }
        ASSERT_TRUE(X11Session::waitFor(
            [&] { return (lockedModifiers(session->display()) & (numMask | capsMask)) == locks; }, 10));
    }
    // The modifiers the server applies to the next key, whichever device types it.
    quint16 heldModifiers() {
        auto* state = xcb_xkb_get_state_reply(
            x->connection(), xcb_xkb_get_state(x->connection(), XCB_XKB_ID_USE_CORE_KBD), nullptr);
        const quint16 mods = state ? state->mods : 0xff;
        free(state);
        return mods & heldMask;
    }
    // The group the server has locked, and so types the next key in.
    int lockedGroup() {
        auto* state = xcb_xkb_get_state_reply(
            x->connection(), xcb_xkb_get_state(x->connection(), XCB_XKB_ID_USE_CORE_KBD), nullptr);
        const int group = state ? state->lockedGroup : -1;
        free(state);
        return group;
    }
    // Modifiers alone as a person taps them: down one after the other, then up in the same order.
    static std::vector<Typist::Stroke> modifierTap(const std::vector<quint8>& modifiers) {
        std::vector<Typist::Stroke> strokes;
        qint64 t = 0;
        for (quint8 m : modifiers)
            strokes.push_back({t, m, true}), t += 40;
        t += 60;
        for (quint8 m : modifiers)
            strokes.push_back({t, m, false}), t += 20;
        return strokes;
    }
    static std::vector<Typist::Stroke> chord(const std::vector<quint8>& modifiers, quint8 key,
                                             int holdMs = 120) {
        return Typist::chord(modifiers, key, holdMs);
    }
    struct Device {
        const char* name;
        std::function<bool(const std::vector<Typist::Stroke>&)> type;
    };
    std::vector<Device> devices() {
        return {
            {"keyboard",
             [this](const std::vector<Typist::Stroke>& strokes) {
                 typist->start(strokes);
                 return X11Session::waitFor([&] { return typist->done(); }, 20);
             }},
            {"XTest",
             [this](const std::vector<Typist::Stroke>& strokes) { return xdotool(xdotoolStrokes(strokes)); }},
            // One "xdotool key" command, which lets go of the modifiers it finds down.
            {"XTest key command", [this](const std::vector<Typist::Stroke>& strokes) {
                 static const std::map<quint8, QString> names{
                     {shiftKey, "shift"}, {ctrlKey, "ctrl"}, {altKey, "alt"},    {superKey, "super"},
                     {vKey, "v"},         {sKey, "s"},       {graveKey, "grave"}};
                 QStringList keys;
                 for (const Typist::Stroke& s : strokes)
                     if (s.down) keys << names.at(s.keycode);
                 return xdotool({"key", keys.join('+')});
             }}};
    }

    X11Session* session = nullptr;
    QTemporaryDir bundle;
    std::unique_ptr<InstalledPlatform> installed;
    std::shared_ptr<platform::x11::X11Connection> x;
    std::unique_ptr<Typist> typist;
    QProcess window, fileManager, editor;
    QByteArray buffer;
    QString text;
    QStringList keyLines;
    int clears = 0;
};

// Picking a clipboard-history entry pastes it into the window in front with the suite's own
// Ctrl+V, a chord the suite grabs (copy keys, paste to file): in both groups and every lock
// combination the window gets the entry, not a bare "v" or "м".
TEST_F(SuitePasteX11Test, AClipboardPickIsPastedIntoTheWindowInFront) {
    startWindow();
    int n = 0;
    for (const quint8 locks : {quint8(0), numMask, capsMask, quint8(capsMask | numMask)}) {
        setLocks(locks);
        for (int group : {0, 1}) {
            SCOPED_TRACE("locks " + std::to_string(locks) + ", group " + std::to_string(group));
            platform::InputSources& sources = installed->services.inputSources;
            ASSERT_TRUE(sources.select(sources.keyboardSources().at(group)));
            clearWindow();
            const QString entry = QString("picked %1").arg(++n);
            clipboard->menu().itemPicked(entry);
            EXPECT_TRUE(textBecomes(entry)) << text.toStdString();
        }
    }
}

// The clipboard menu opened by Alt+Shift+V, round after round with the paste of a pick between,
// from the keyboard device and through XTest: the menu has the keyboard, so Down then Return picks
// the newest entry, pastes it into the window and closes. A menu left without the keyboard sends
// those keys to the window and stays open, and every menu of the program after it opens without
// the keyboard too.
TEST_F(SuitePasteX11Test, TheClipboardMenuTakesTheKeysOfAPickEveryTime) {
    startWindow();
    clipboard->startClipboardHistory();
    platform::Pasteboard& pasteboard = installed->services.pasteboard;
    constexpr quint8 downKey = 116, returnKey = 36;
    const std::vector<Device> both = {devices().at(0), devices().at(1)};
    int n = 0;
    for (const Device& device : both)
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(std::string(device.name) + " round " + std::to_string(round));
            clearWindow();
            // Copied by another program: the history takes each in turn, the newest first.
            const QString entry = QString("entry %1").arg(++n);
            for (const QString& copied : {"older " + entry, entry}) {
                pasteboard.setString(copied);
                ASSERT_TRUE(X11Session::waitFor(
                    [&] { return clipboard->history().entries().value(0) == copied; }, 10));
            }
            ASSERT_TRUE(device.type(chord({altKey, shiftKey}, vKey)));
            ASSERT_TRUE(menuShows()) << "no menu";
            ASSERT_TRUE(device.type(
                {{0, downKey, true}, {60, downKey, false}, {150, returnKey, true}, {210, returnKey, false}}));
            EXPECT_TRUE(textBecomes(entry)) << text.toStdString();
            ASSERT_TRUE(X11Session::waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10))
                << "the menu stayed open";
        }
}

// The chords the clipboard menu shows beside its first ten entries, pressed in the open menu from
// the keyboard device and through XTest, in both groups: each picks its entry as a click does, so
// the menu closes and the entry, "&" and all, is pasted into the window in front.
TEST_F(SuitePasteX11Test, TheClipboardMenusShownChordsPickTheirEntries) {
    startWindow();
    clipboard->startClipboardHistory();
    platform::Pasteboard& pasteboard = installed->services.pasteboard;
    // Newest first: "entry 1", "Tom & Jerry", "entry 3" ... "entry 10".
    for (int i = 10; i >= 1; --i) {
        const QString copied = i == 2 ? QString("Tom & Jerry") : QString("entry %1").arg(i);
        pasteboard.setString(copied);
        ASSERT_TRUE(
            X11Session::waitFor([&] { return clipboard->history().entries().value(0) == copied; }, 10));
    }
    constexpr quint8 digit1 = 10, digit2 = 11, digit0 = 19;
    const struct {
        quint8 key;
        QString picked;
    } picks[] = {{digit1, "entry 1"}, {digit2, "Tom & Jerry"}, {digit0, "entry 10"}};
    platform::InputSources& sources = installed->services.inputSources;
    for (const Device& device : {devices().at(0), devices().at(1)})
        for (int group : {0, 1})
            for (const auto& pick : picks) {
                SCOPED_TRACE(std::string(device.name) + ", group " + std::to_string(group) + ", " +
                             pick.picked.toStdString());
                ASSERT_TRUE(sources.select(sources.keyboardSources().at(group)));
                clearWindow();
                ASSERT_TRUE(device.type(chord({altKey, shiftKey}, vKey)));
                ASSERT_TRUE(menuShows()) << "no menu";
                ASSERT_TRUE(device.type(chord({ctrlKey}, pick.key)));
                EXPECT_TRUE(textBecomes(pick.picked)) << text.toStdString();
                ASSERT_TRUE(
                    X11Session::waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10))
                    << "the menu stayed open";
                EXPECT_EQ(clipboard->history().entries().value(1), "Tom & Jerry") << "a pick keeps the order";
            }
}

// A menu opened while another program holds the keyboard cannot have it: it closes by itself
// rather than stay open without keys, and the menu opened once the keyboard is free takes Down
// and Return.
TEST_F(SuitePasteX11Test, AMenuThatCannotHaveTheKeyboardClosesAndTheNextWorks) {
    startWindow();
    clipboard->startClipboardHistory();
    installed->services.pasteboard.setString("held entry");
    ASSERT_TRUE(
        X11Session::waitFor([&] { return clipboard->history().entries().value(0) == "held entry"; }, 10));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto* grab =
            xcb_grab_keyboard_reply(x->connection(),
                                    xcb_grab_keyboard(x->connection(), 0, x->root(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
        free(grab);
        clipboard->showClipboardPopup(std::nullopt);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(X11Session::waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10))
            << "the menu stayed open without the keyboard";
        xcb_ungrab_keyboard(x->connection(), XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(x->connection(), xcb_get_input_focus(x->connection()), nullptr));
        if (QWidget* stuck = QApplication::activePopupWidget()) stuck->close();
    }
    clearWindow();
    ASSERT_TRUE(devices().at(0).type(chord({altKey, shiftKey}, vKey)));
    ASSERT_TRUE(menuShows());
    ASSERT_TRUE(devices().at(0).type({{0, 116, true}, {60, 116, false}, {150, 36, true}, {210, 36, false}}));
    EXPECT_TRUE(textBecomes("held entry")) << text.toStdString();
    EXPECT_TRUE(X11Session::waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10));
}

// Ctrl+Super+S from either device opens the keep-awake question and never reaches the window, and
// Alt+Shift+V opens the clipboard menu without a "v" reaching it.
TEST_F(SuitePasteX11Test, ChordsTheSuiteActsOnNeverReachTheWindow) {
    startWindow();
    for (const Device& device : devices())
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(device.name) + " round " + std::to_string(round));
            readWindow();
            const qsizetype before = keyLines.size();
            const int asked = int(desktop->log->calls.filter("requestSleepBlockerToggle").size());
            ASSERT_TRUE(device.type(chord({ctrlKey, superKey}, sKey)));
            EXPECT_TRUE(X11Session::waitFor(
                [&] { return int(desktop->log->calls.filter("requestSleepBlockerToggle").size()) > asked; },
                20));
            ASSERT_TRUE(xdotool({"key", "F6"}));
            ASSERT_TRUE(X11Session::waitFor([&] {
                readWindow();
                return !keyLines.mid(before)
                            .filter(QRegularExpression("^" + QString::number(Qt::Key_F6) + ":"))
                            .isEmpty();
            }));
            EXPECT_TRUE(keyLines.mid(before)
                            .filter(QRegularExpression("^" + QString::number(Qt::Key_S) + ":"))
                            .isEmpty())
                << keyLines.mid(before).join(' ').toStdString();
            EXPECT_EQ(heldModifiers(), 0);
        }
}

// Ctrl+Super+S from every device with a GTK text editor in front: the keep-awake question opens
// and the editor never gets Ctrl+S (its Save As dialog would take the key typed next).
TEST_F(SuitePasteX11Test, TheKeepAwakeChordNeverReachesAGtkEditor) {
    setLocks(0);
    platform::InputSources& sources = installed->services.inputSources;
    ASSERT_TRUE(sources.select(sources.keyboardSources().at(0)));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto activeTitle = [&] {
        return session->run("xdotool", {"getactivewindow", "getwindowname"}).trimmed();
    };
    int n = 0;
    for (const Device& device : devices())
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(std::string(device.name) + " round " + std::to_string(round));
            // A fresh file each time, so that the first key typed into it shows in the title.
            const QString name = QString("note%1.txt").arg(++n);
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            editor.setProcessEnvironment(environment());
            editor.start("mousepad", {folder.filePath(name)});
            if (!editor.waitForStarted(60000)) GTEST_SKIP() << "no mousepad";
            ASSERT_TRUE(X11Session::waitFor([&] { return activeTitle().endsWith(name + " - Mousepad"); }))
                << activeTitle().toStdString();
            const int asked = int(desktop->log->calls.filter("requestSleepBlockerToggle").size());
            ASSERT_TRUE(device.type(chord({ctrlKey, superKey}, sKey)));
            EXPECT_TRUE(X11Session::waitFor(
                [&] { return int(desktop->log->calls.filter("requestSleepBlockerToggle").size()) > asked; },
                20));
            // The next key reaches the text, not a dialog.
            typist->start({{0, 53, true}, {40, 53, false}});
            ASSERT_TRUE(X11Session::waitFor([&] { return typist->done(); }, 20));
            EXPECT_TRUE(X11Session::waitFor(
                [&] {
                    const QString title = activeTitle();
                    return title.startsWith("*") && title.endsWith(name + " - Mousepad");
                },
                20))
                << activeTitle().toStdString();
            EXPECT_TRUE(session->run("xdotool", {"search", "--name", "^Save As$"}).trimmed().isEmpty());
            EXPECT_TRUE(X11Session::waitFor([&] { return heldModifiers() == 0; }, 5));
            editor.kill();
            editor.waitForFinished(60000);
        }
}

// A tap of Super+Shift alone switches to the other layout every time, from the keyboard device
// and through XTest, where xdotool locks the first group just around each key it posts and the
// old one back after it: the tap must switch from the group the user has, and after the tool's
// lock back, or the switch is lost or undone.
TEST_F(SuitePasteX11Test, EverySuperShiftTapSwitchesTheLayout) {
    platform::InputSources& sources = installed->services.inputSources;
    auto current = [&] {
        const platform::InputSourceRef source = sources.currentKeyboardSource();
        return source ? source->identifier : QString();
    };
    for (const Device& device : devices()) {
        ASSERT_TRUE(sources.select(sources.keyboardSources().at(0)));
        ASSERT_TRUE(X11Session::waitFor([&] { return lockedGroup() == 0; }, 10));
        for (int tap = 1; tap <= 10; ++tap) {
            SCOPED_TRACE(std::string(device.name) + " tap " + std::to_string(tap));
            ASSERT_TRUE(device.type(modifierTap({superKey, shiftKey})));
            const int expected = tap % 2;
            EXPECT_TRUE(X11Session::waitFor([&] { return lockedGroup() == expected; }, 10))
                << "the server has group " << lockedGroup();
            EXPECT_TRUE(X11Session::waitFor(
                [&] { return current() == sources.keyboardSources().at(expected)->identifier; }, 10));
            if (lockedGroup() != expected) break; // every later tap would fail the same way
        }
        EXPECT_TRUE(X11Session::waitFor([&] { return heldModifiers() == 0; }, 5));
    }
}

// Dictated text typed right after the chord that ends the dictation (Ctrl+Shift+grave), while
// its modifiers are still going up, from every device: the text comes out as typed, and no modifier
// the suite pressed again for the user stays down on the server (an input tool lets go only of
// what the server shows down).
TEST_F(SuitePasteX11Test, ModifiersPressedForTheUserNeverStayDownAfterTyping) {
    startWindow();
    const QString dictated[] = {"hello world. ", QString::fromUtf8("привет мир. ")};
    for (const Device& device : devices())
        for (int round = 0; round < 16; ++round) {
            SCOPED_TRACE(std::string(device.name) + " round " + std::to_string(round));
            clearWindow();
            ASSERT_TRUE(device.type(chord({ctrlKey, shiftKey}, graveKey, 20)));
            const QString typed = dictated[round % 2];
            synthesizer->sendUnicodeString(typed);
            ASSERT_TRUE(X11Session::waitFor([&] { return !synthesizer->isBusy(); }, 20));
            EXPECT_TRUE(textBecomes(typed)) << text.toStdString();
            EXPECT_TRUE(X11Session::waitFor([&] { return heldModifiers() == 0; }, 5))
                << "held " << heldModifiers();
        }
}

// Paste to file with pcmanfm-qt in front: Super+V, Ctrl+V and Super+Alt+V from either device put
// the clipboard's text into the folder the file manager shows, as a file, and only then say so.
TEST_F(SuitePasteX11Test, PasteToFileReallyPutsTheFileIntoTheFolderShown) {
    // The locks and the group an earlier test left.
    setLocks(0);
    platform::InputSources& sources = installed->services.inputSources;
    ASSERT_TRUE(sources.select(sources.keyboardSources().at(0)));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    fileManager.setProcessEnvironment(environment());
    fileManager.start("pcmanfm-qt", {folder.path()});
    if (!fileManager.waitForStarted(60000)) GTEST_SKIP() << "no pcmanfm-qt";
    ASSERT_TRUE(X11Session::waitFor([&] {
        auto front = installed->services.workspace.frontmostApplication();
        return front && front->name.toLower().contains("pcmanfm");
    })) << "pcmanfm-qt never came to the front";
    auto files = [&] {
        QStringList out;
        for (QDirIterator it(folder.path(), {"*.md"}, QDir::Files); it.hasNext();)
            out << it.next();
        return out;
    };
    struct Chord {
        const char* name;
        std::vector<quint8> modifiers;
    };
    const Chord chords[] = {
        {"Super+V", {superKey}}, {"Ctrl+V", {ctrlKey}}, {"Super+Alt+V", {superKey, altKey}}};
    int n = 0;
    for (const Device& device : devices())
        for (const Chord& c : chords) {
            SCOPED_TRACE(std::string(c.name) + " from the " + device.name);
            const QString content = QString("pasted as a file %1").arg(++n);
            installed->services.pasteboard.setString(content);
            const int before = int(files().size());
            const int said = shell->log->count("showMessage(Pasted text as MD)");
            ASSERT_TRUE(device.type(chord(c.modifiers, vKey)));
            ASSERT_TRUE(X11Session::waitFor([&] { return files().size() > before; }, 20))
                << "no file reached the folder";
            // The file manager creates the file before it has copied the text into it.
            auto found = [&] {
                for (const QString& path : files()) {
                    QFile f(path);
                    if (f.open(QIODevice::ReadOnly) && f.readAll() == content.toUtf8()) return true;
                }
                return false;
            };
            EXPECT_TRUE(X11Session::waitFor(found, 20)) << "the file never held the text";
            EXPECT_TRUE(X11Session::waitFor(
                [&] { return shell->log->count("showMessage(Pasted text as MD)") > said; }, 10));
            // The clipboard is put back once the file is there.
            EXPECT_TRUE(X11Session::waitFor(
                [&] { return installed->services.pasteboard.string() == std::optional<QString>(content); },
                10));
            EXPECT_TRUE(X11Session::waitFor([&] { return heldModifiers() == 0; }, 5));
        }
}

} // namespace
} // namespace tovrika::test

int main(int argc, char** argv) {
    return tovrika::test::runOnAPrivateDesktop(argc, argv, tovrika::test::desktopSession);
}
