// The suite's own copy and paste in a terminal and in a GTK text editor, over the services as main()
// installs them, on a desktop of the program's own (Xvfb, openbox, an us,ru keymap): xterm runs
// `cat` into a file, key by key (not in line mode), so what reaches the program is what the file
// gets; an interrupt (Ctrl+C) would end cat and close the terminal, a Ctrl+V quotes and gives nothing.
// Keys come from the server's keyboard device, as a person types them; shell input typed into a
// shell in xterm comes from there and from the XTEST device.
#include "KeyboardDevices.h"
#include "PrivateDesktopMain.h"
#include "SuiteKeys.h"
#include "X11Session.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardPopups.h"
#include "clipboard/ClipboardProvider.h"
#include "platform/Services.h"
#include "platform/x11/X11Keyboard.h"
#include "shell/BackendTable.h"
#include "shell/FeatureServices.h"
#include "support/SuiteBundle.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

X11Session* desktopSession = nullptr;

constexpr quint8 shiftKey = 50, ctrlKey = 37, altKey = 64, superKey = 133, vKey = 55, aKey = 38, sKey = 39,
                 backslashKey = 51, returnKey = 36, downKey = 116, backspaceKey = 22;
// g h b d t n: "ghbdtn" on the us layout, "привет" on the ru one.
const QList<quint8> ghbdtnKeys = {42, 43, 56, 40, 28, 57};

class TerminalKeysX11Test : public SuiteKeysTest {
protected:
    void SetUp() override {
        session = desktopSession;
        ASSERT_TRUE(session && session->started());
        session->run("setxkbmap", {"-layout", "us,ru"});
        platform::services().clear();
        ASSERT_TRUE(bundle.isValid() && folder.isValid());
        const QString executable = writeSuiteBundle(bundle.path());
        ASSERT_FALSE(executable.isEmpty());
        installed = std::make_unique<InstalledPlatform>(installPlatformServices(executable));
        ASSERT_TRUE(installed->facts.windowSystemX11 && installed->facts.keyboardX11);
        const platform::PlatformServices& os = installed->services;
        ASSERT_TRUE(X11Session::waitFor([&] { return os.inputSources.keyboardSources().size() == 2; }));
        ASSERT_TRUE(os.inputSources.select(os.inputSources.keyboardSources().at(0)));
        typist = std::make_unique<Typist>(session->display());
        ASSERT_TRUE(typist->ready());
        startSuiteKeys(os);
        clipboard->startClipboardHistory();
    }
    void TearDown() override {
        for (QProcess* p : {&terminal, &editor})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(60000);
            }
        stopSuiteKeys();
        installed.reset();
        platform::services().clear();
    }

    QProcessEnvironment environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", session->display());
        env.insert("LC_ALL", "C.UTF-8");
        env.remove("QT_QPA_PLATFORM");
        return env;
    }
    QString activeTitle() const {
        return session->run("xdotool", {"getactivewindow", "getwindowname"}).trimmed();
    }
    // A terminal in front, showing "stale ghbdtn" on its first line and running cat into `received`:
    // xterm, or lxterminal (a GTK terminal of the VTE kind).
    void startTerminal(const QString& program = "xterm") {
        received = folder.filePath("received.txt");
        const QString script = "stty -icanon; echo stale ghbdtn; exec cat > " + received;
        terminal.setProcessEnvironment(environment());
        if (program == "xterm")
            terminal.start(program,
                           {"-u8", "-T", "Tovrika term", "-geometry", "60x10+0+0", "-e", "sh", "-c", script});
        else
            terminal.start(program,
                           {"--title=Tovrika term", "--geometry=60x10", "-e", "sh -c '" + script + "'"});
        if (!terminal.waitForStarted(60000)) GTEST_SKIP() << "no " << program.toStdString();
        ASSERT_TRUE(X11Session::waitFor([&] {
            return activeTitle() == "Tovrika term" && QFile::exists(received);
        })) << activeTitle().toStdString();
        window =
            session->run("xdotool", {"search", "--name", "^Tovrika term$"}).split('\n').value(0).trimmed();
        ASSERT_FALSE(window.isEmpty());
        // The window manager calls the terminal active before a busy terminal takes keys: a
        // Backspace (an erase, which takes nothing from cat's text) until cat has one.
        ASSERT_TRUE(X11Session::waitFor([&] {
            return type(chord({}, backspaceKey)) &&
                   X11Session::waitFor([&] { return !receivedBytes().isEmpty(); }, 3);
        })) << "the terminal takes no keys";
    }
    // mousepad in front with `text` in its file.
    void startEditor(const QString& text) {
        edited = folder.filePath("edited.txt");
        QFile file(edited);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        editor.setProcessEnvironment(environment());
        editor.start("mousepad", {edited});
        if (!editor.waitForStarted(60000)) GTEST_SKIP() << "no mousepad";
        ASSERT_TRUE(X11Session::waitFor([&] { return activeTitle().endsWith("edited.txt - Mousepad"); }))
            << activeTitle().toStdString();
    }
    // Saves the editor's text (Ctrl+S) until the file holds `expected`.
    bool editorSaves(const QString& expected) {
        QString saved;
        const bool ok = X11Session::waitFor(
            [&] {
                if (!type(chord({ctrlKey}, sKey))) return false;
                QFile file(edited);
                saved = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
                return saved == expected;
            },
            30);
        if (!ok) ADD_FAILURE() << "the editor saved \"" << saved.toStdString() << "\"";
        return ok;
    }
    bool type(const std::vector<Typist::Stroke>& strokes) {
        typist->start(strokes);
        return X11Session::waitFor([&] { return typist->done(); }, 20);
    }
    bool typeSlowly(const QList<quint8>& keys) {
        typist->startSlowly(keys);
        return X11Session::waitFor([&] { return typist->done(); }, 20);
    }
    static std::vector<Typist::Stroke> chord(const std::vector<quint8>& modifiers, quint8 key) {
        std::vector<Typist::Stroke> strokes;
        qint64 t = 0;
        for (quint8 m : modifiers)
            strokes.push_back({t, m, true}), t += 40;
        strokes.push_back({t, key, true});
        strokes.push_back({t + 100, key, false});
        t += 140;
        for (quint8 m : modifiers)
            strokes.push_back({t, m, false}), t += 20;
        return strokes;
    }
    QByteArray receivedBytes() const {
        QFile file(received);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What cat has received, with the erasing keys applied (the terminal is not in line mode).
    QString receivedText() const {
        QString text;
        for (const QChar ch : QString::fromUtf8(receivedBytes())) {
            if (ch == QChar(0x7f) || ch == QChar(0x08))
                text.chop(1);
            else
                text += ch;
        }
        return text;
    }
    // Waits until cat has received `expected`; the terminal must still run, and no control
    // character but an erase may have reached cat.
    void expectReceived(const QString& expected) {
        EXPECT_TRUE(X11Session::waitFor([&] { return receivedText() == expected; }, 30))
            << "cat got \"" << receivedBytes().toStdString() << "\"";
        EXPECT_EQ(terminal.state(), QProcess::Running) << "the program in the terminal ended";
        for (char ch : receivedBytes())
            EXPECT_TRUE(quint8(ch) >= 0x20 || ch == 0x08) << "control character " << int(ch);
    }
    // The convert chord as a person presses it, once the layout switch and retype are over.
    bool convert() {
        // The English layout first, so that the Russian one shows this chord's switch.
        platform::InputSources& sources = installed->services.inputSources;
        if (!X11Session::waitFor([&] {
                const auto current = sources.currentKeyboardSource();
                return current && current->identifier == sources.keyboardSources().at(0)->identifier;
            }))
            return false;
        if (!type(chord({superKey}, backslashKey))) return false;
        return X11Session::waitFor(
            [&] {
                const auto current = installed->services.inputSources.currentKeyboardSource();
                return current && current->identifier.contains("ru") && !synthesizer->isBusy();
            },
            20);
    }
    // Double-clicks the first line's word at `column` (xterm's cells are 6 by 13) until the
    // terminal has selected `word`: on a busy machine the two clicks can come too far apart for one.
    bool selectInTerminal(int column, const QString& word) {
        auto selected = [&] { return QGuiApplication::clipboard()->text(QClipboard::Selection) == word; };
        return X11Session::waitFor([&] {
            session->run("xdotool", {"mousemove", "--window", window, QString::number(2 + 6 * column + 3),
                                     "8", "click", "--repeat", "2", "--delay", "40", "1"});
            return X11Session::waitFor(selected, 3);
        });
    }

    X11Session* session = nullptr;
    QTemporaryDir bundle, folder;
    std::unique_ptr<InstalledPlatform> installed;
    std::unique_ptr<Typist> typist;
    QProcess terminal, editor;
    QString received, edited, window;
};

// A word typed in the terminal and converted with Super+\ becomes Russian, and nothing else
// reaches the program: no interrupt, and not the older selection the terminal still holds
// ("stale", selected before the word was typed).
TEST_F(TerminalKeysX11Test, TheConvertChordInATerminalRetypesTheWordWithoutAnInterrupt) {
    startTerminal();
    ASSERT_TRUE(selectInTerminal(1, "stale"));
    ASSERT_TRUE(typeSlowly(ghbdtnKeys));
    ASSERT_TRUE(convert());
    expectReceived(QString::fromUtf8("привет"));
}

// The same in a terminal of the GTK kind, which takes Ctrl+C as an interrupt too.
TEST_F(TerminalKeysX11Test, TheConvertChordInAGtkTerminalRetypesTheWordWithoutAnInterrupt) {
    startTerminal("lxterminal");
    ASSERT_TRUE(typeSlowly(ghbdtnKeys));
    ASSERT_TRUE(X11Session::waitFor([&] { return receivedText() == "ghbdtn"; }, 20))
        << "cat got \"" << receivedBytes().toStdString() << "\"";
    ASSERT_TRUE(convert());
    expectReceived(QString::fromUtf8("привет"));
}

// Text selected in the terminal (a double click) or in the editor (Ctrl+A) is converted in place:
// the terminal's program gets the converted text as pasted, the editor's text is replaced; the
// clipboard is put back as it was.
TEST_F(TerminalKeysX11Test, ASelectionIsConvertedInATerminalAndInAnEditor) {
    platform::Pasteboard& pasteboard = installed->services.pasteboard;
    pasteboard.setString("the user's clipboard");
    startTerminal();
    ASSERT_TRUE(selectInTerminal(7, "ghbdtn"));
    ASSERT_TRUE(convert());
    expectReceived(QString::fromUtf8("привет"));
    EXPECT_TRUE(X11Session::waitFor([&] { return pasteboard.string() == "the user's clipboard"; }, 10));

    ASSERT_TRUE(
        installed->services.inputSources.select(installed->services.inputSources.keyboardSources().at(0)));
    startEditor("ghbdtn");
    ASSERT_TRUE(type(chord({ctrlKey}, aKey)));
    // The editor has taken the selection before the chord comes.
    ASSERT_TRUE(X11Session::waitFor(
        [] { return QGuiApplication::clipboard()->text(QClipboard::Selection) == "ghbdtn"; }));
    ASSERT_TRUE(convert());
    // The converter is through once it has put the clipboard back; the test types after that.
    EXPECT_TRUE(X11Session::waitFor([&] { return pasteboard.string() == "the user's clipboard"; }, 10));
    EXPECT_TRUE(editorSaves(QString::fromUtf8("привет")));
}

// A pick from the clipboard menu (Alt+Shift+V, Down, Down, Return) is pasted into the program in
// the terminal and into the editor.
TEST_F(TerminalKeysX11Test, AClipboardPickIsPastedIntoATerminalAndAnEditor) {
    platform::Pasteboard& pasteboard = installed->services.pasteboard;
    for (const QString copied : {"older entry", "newer entry", "newest entry"}) {
        pasteboard.setString(copied);
        ASSERT_TRUE(
            X11Session::waitFor([&] { return clipboard->history().entries().value(0) == copied; }, 10));
    }
    auto pick = [&] {
        ASSERT_TRUE(type(chord({altKey, shiftKey}, vKey)));
        ASSERT_TRUE(menuShows()) << "no menu";
        // The menu has the keyboard once no other client can grab it.
        ASSERT_TRUE(X11Session::waitFor(
            [&] {
                xcb_connection_t* c = xcb_connect(session->display().toLatin1().constData(), nullptr);
                const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
                auto* grab = xcb_grab_keyboard_reply(
                    c,
                    xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                    nullptr);
                const bool taken = grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
                free(grab);
                xcb_disconnect(c); // lets go of a grab it got
                return taken;
            },
            20))
            << "the menu never had the keyboard";
        ASSERT_TRUE(typeSlowly({downKey, downKey, returnKey}));
        ASSERT_TRUE(X11Session::waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10));
    };
    // Down, Down: the second entry, the newest but one.
    const QString picked = clipboard->history().entries().value(1);
    ASSERT_EQ(picked, "newer entry");
    startTerminal();
    pick();
    expectReceived(picked);

    startEditor("");
    pick();
    // The paste comes a moment after the menu closes: a Ctrl+S typed before it would hold Control
    // down around it. The editor's title marks the text changed once it has the paste.
    EXPECT_TRUE(X11Session::waitFor([&] { return activeTitle().startsWith('*'); }, 20))
        << activeTitle().toStdString();
    EXPECT_TRUE(editorSaves(picked));
}

// The keys and Shift that type `text` on the us layout, each held 40 ms and the next 90 ms after it,
// so that a doubled mark comes well within half a second.
std::vector<Typist::Stroke> usStrokes(const QString& text) {
    static const QString lower = "1234567890-=qwertyuiop[]asdfghjkl;'zxcvbnm,./ \n";
    static const QString upper = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?";
    static const quint8 codes[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27,
                                   28, 29, 30, 31, 32, 33, 34, 35, 38, 39, 40, 41, 42, 43, 44, 45,
                                   46, 47, 48, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 65, 36};
    std::vector<Typist::Stroke> strokes;
    qint64 t = 0;
    for (const QChar c : text) {
        const qsizetype plain = lower.indexOf(c), shifted = upper.indexOf(c);
        EXPECT_TRUE(plain >= 0 || shifted >= 0) << "no us key types " << QString(c).toStdString();
        const quint8 key = codes[plain >= 0 ? plain : shifted];
        if (plain < 0) strokes.push_back({t, shiftKey, true});
        strokes.push_back({t + 10, key, true});
        strokes.push_back({t + 50, key, false});
        if (plain < 0) strokes.push_back({t + 60, shiftKey, false});
        t += 90;
    }
    return strokes;
}

// Shell input with the English layout current, typed into a shell in the terminal from the server's
// keyboard device and through XTest: the doubled marks of redirections and here-documents reach the
// shell as typed, so it appends to the file it was told, with the here-document's text.
TEST_F(TerminalKeysX11Test, DoubledMarksOfTheEnglishLayoutReachTheShellAsTyped) {
    terminal.setProcessEnvironment(environment());
    // The shell echoes each line it reads, with its prompts and complaints, into a file of its own.
    const QString lines = QDir(folder.path()).filePath(".lines");
    terminal.start("xterm", {"-u8", "-T", "Tovrika shell", "-geometry", "60x10+0+0", "-e", "sh", "-c",
                             "cd \"$0\" && exec sh -iv 2>\"$1\"", folder.path(), lines});
    ASSERT_TRUE(terminal.waitForStarted(60000)) << "no xterm";
    ASSERT_TRUE(X11Session::waitFor([&] { return activeTitle() == "Tovrika shell"; }))
        << activeTitle().toStdString();
    struct Device {
        const char* name;
        QString file; // the one the shell appends to
        std::function<bool(const std::vector<Typist::Stroke>&)> type;
    };
    const Device devices[] = {
        {"the keyboard device", "f",
         [&](const std::vector<Typist::Stroke>& strokes) { return type(strokes); }},
        {"the XTEST device", "g",
         [&](const std::vector<Typist::Stroke>& strokes) {
             QProcess xdotool;
             xdotool.setProcessEnvironment(environment());
             xdotool.start("xdotool", xdotoolStrokes(strokes));
             return xdotool.waitForStarted(60000) &&
                    X11Session::waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 30) &&
                    xdotool.exitCode() == 0;
         }},
    };
    auto shellRead = [&] {
        QFile file(lines);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    auto& backend = static_cast<platform::x11::X11EventTaps&>(installed->services.eventTaps);
    platform::InputSources& sources = installed->services.inputSources;
    // The desktop is shared with the next tests: its keys repeat again afterwards.
    setAutoRepeat(session->display(), false);
    const auto repeatAgain = qScopeGuard([&] { setAutoRepeat(session->display(), true); });
    for (const Device& device : devices) {
        SCOPED_TRACE(device.name);
        ASSERT_TRUE(sources.select(sources.keyboardSources().at(0)));
        ASSERT_TRUE(X11Session::waitFor([&] {
            return sources.currentKeyboardSource()->identifier == sources.keyboardSources().at(0)->identifier;
        }));
        const QString& name = device.file;
        for (const QString& line :
             {"echo hi >> " + name, "cat <<EOF >> " + name, QString("1<<40"), QString("EOF")}) {
            // Each line once the shell has read the one before and the suite holds no key back.
            const qsizetype read = shellRead().count('\n');
            ASSERT_TRUE(device.type(usStrokes(line + "\n")));
            ASSERT_TRUE(X11Session::waitFor(
                [&] {
                    return shellRead().count('\n') > read && !backend.holding() && !synthesizer->isBusy();
                },
                30))
                << "the shell read:\n"
                << shellRead().toStdString();
        }
        QString got;
        EXPECT_TRUE(X11Session::waitFor(
            [&] {
                QFile file(folder.filePath(name));
                got = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
                return got == "hi\n1<<40\n";
            },
            30))
            << "the file holds \"" << got.toStdString() << "\"; the shell read:\n"
            << shellRead().toStdString();
    }
}

// Paste to file (Super+Alt+V) in the terminal stages the clipboard's text as a file and pastes
// that file's path as text.
TEST_F(TerminalKeysX11Test, PasteToFileGivesATerminalTheFilesPath) {
    platform::Pasteboard& pasteboard = installed->services.pasteboard;
    pasteboard.setString("staged text");
    startTerminal();
    const int said = shell->log->count("showMessage(Pasted text as MD)");
    ASSERT_TRUE(type(chord({superKey, altKey}, vKey)));
    ASSERT_TRUE(
        X11Session::waitFor([&] { return shell->log->count("showMessage(Pasted text as MD)") > said; }, 20));
    ASSERT_TRUE(X11Session::waitFor([&] { return receivedText().endsWith(".md"); }, 30))
        << "cat got \"" << receivedBytes().toStdString() << "\"";
    const QString path = receivedText();
    QFile staged(path);
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(staged.readAll(), "staged text");
    EXPECT_EQ(terminal.state(), QProcess::Running);
    EXPECT_TRUE(X11Session::waitFor([&] { return pasteboard.string() == "staged text"; }, 10));
}

} // namespace
} // namespace tovrika::test

int main(int argc, char** argv) {
    return tovrika::test::runOnAPrivateDesktop(argc, argv, tovrika::test::desktopSession);
}
