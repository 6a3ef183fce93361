// The suite's own copy and paste in a terminal and in a GTK text editor, over the services as main()
// installs them, on a desktop of the program's own (Xvfb, openbox, an us,ru keymap): xterm runs
// `cat` into a file, key by key (not in line mode), so what reaches the program is what the file
// gets; an interrupt (Ctrl+C) would end cat and close the terminal, a Ctrl+V quotes and gives nothing.
// Which selection the convert chord takes: the one the user has just made, with the pointer or the
// keyboard, never one left behind in another window of the same program or under a click; and what
// the conversion and a clipboard pick leave behind, in the clipboard history and in PRIMARY.
// Keys come from the server's keyboard device, as a person types them, and through xdotool; shell
// input typed into a shell in xterm comes from there and from the XTEST device.
#include "KeyboardDevices.h"
#include "PrivateDesktopMain.h"
#include "SuiteKeys.h"
#include "X11Session.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardPopups.h"
#include "clipboard/ClipboardProvider.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/x11/X11Keyboard.h"
#include "shell/BackendTable.h"
#include "shell/FeatureServices.h"
#include "support/SuiteBundle.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>
#include <mutex>
#include <signal.h>

namespace tovrika::test {
namespace {

X11Session* desktopSession = nullptr;

constexpr quint8 shiftKey = 50, ctrlKey = 37, altKey = 64, superKey = 133, vKey = 55, aKey = 38, sKey = 39,
                 backslashKey = 51, returnKey = 36, downKey = 116, backspaceKey = 22, upKey = 111,
                 leftKey = 113, homeKey = 110, endKey = 115, spaceKey = 65;
// g h b d t n: "ghbdtn" on the us layout, "привет" on the ru one.
const QList<quint8> ghbdtnKeys = {42, 43, 56, 40, 28, 57};
// What the convert chord logs when it finds no selection and nothing typed to convert instead.
const QString nothingToConvert = QString::fromUtf8("forceConvert — buffer is empty");

// The log lines of the suite, read here.
class LogLines : public platform::Log {
public:
    void write(const QString& line) override {
        std::lock_guard lock(mutex_);
        lines_.append(line);
    }
    QString all() const {
        std::lock_guard lock(mutex_);
        return lines_.join('\n');
    }
    int count(const QString& fragment) const {
        std::lock_guard lock(mutex_);
        return int(std::count_if(lines_.begin(), lines_.end(),
                                 [&](const QString& line) { return line.contains(fragment); }));
    }

private:
    mutable std::mutex mutex_;
    QStringList lines_;
};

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
        platform::setProcessLog(logLines);
        const platform::PlatformServices& os = installed->services;
        ASSERT_TRUE(X11Session::waitFor([&] { return os.inputSources.keyboardSources().size() == 2; }));
        ASSERT_TRUE(os.inputSources.select(os.inputSources.keyboardSources().at(0)));
        typist = std::make_unique<Typist>(session->display());
        ASSERT_TRUE(typist->ready());
        startSuiteKeys(os);
        clipboard->startClipboardHistory();
    }
    void TearDown() override {
        if (editor.state() != QProcess::NotRunning) ::kill(pid_t(editor.processId()), SIGCONT);
        for (QProcess* p : {&terminal, &editor, &textWindow})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(60000);
            }
        stopSuiteKeys();
        installed.reset();
        platform::services().clear();
        platform::setProcessLog(nullptr);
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
    // mousepad in front with `text` in its file, all of it selected with Ctrl+A: keys typed before
    // the editor has read its file are lost, as it puts the cursor at the start once it has.
    void startEditor(const QString& text) {
        const QStringList files = startEditorWindows({text});
        if (files.isEmpty()) GTEST_SKIP() << "no mousepad";
        edited = files.first();
        // What PRIMARY holds next is the editor's, not a text the suite put back there.
        if (QGuiApplication::clipboard()->ownsSelection())
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
        ASSERT_TRUE(X11Session::waitFor([&] {
            return type(chord({ctrlKey}, aKey)) && primaryHolds(text, 3);
        })) << "the editor did not select its text";
    }
    // FeatherPad (a Qt 5 editor) in front with `text` in its file, its first line selected with
    // Control+Home and Shift+End, which it publishes as PRIMARY: keys typed before it has read its
    // file are lost. Answers false when there is no FeatherPad.
    bool startFeatherPad(const QString& text) {
        edited = folder.filePath("feathered.txt");
        QFile file(edited);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        file.write(text.toUtf8());
        file.close();
        editor.setProcessEnvironment(environment());
        editor.start("featherpad", {"--standalone", edited});
        if (!editor.waitForStarted(60000)) return false;
        EXPECT_TRUE(X11Session::waitFor([&] { return activeTitle().endsWith("feathered.txt"); }, 60))
            << activeTitle().toStdString();
        if (QGuiApplication::clipboard()->ownsSelection())
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
        EXPECT_TRUE(X11Session::waitFor([&] {
            return type(then(chord({ctrlKey}, homeKey), chord({shiftKey}, endKey))) &&
                   primaryHolds(text.section('\n', 0, 0), 3);
        })) << "the editor did not select its first line";
        return true;
    }
    // One mousepad with a window for each text, each in a file of its own ("edited.txt",
    // "edited2.txt", ...); the last window is in front. Answers the files.
    QStringList startEditorWindows(const QStringList& texts) {
        QStringList files;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            files << folder.filePath(i == 0 ? QString("edited.txt") : QString("edited%1.txt").arg(i + 1));
            QFile file(files.last());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
            file.write(texts[i].toUtf8());
        }
        editor.setProcessEnvironment(environment());
        // Not handed to a mousepad of another desktop on the session bus: this one, in windows.
        editor.start("mousepad", QStringList{"--disable-server", "--opening-mode=window"} + files);
        if (!editor.waitForStarted(60000)) return {};
        const QString last = QFileInfo(files.last()).fileName() + " - Mousepad";
        if (!X11Session::waitFor([&] {
                return activeTitle().endsWith(last) &&
                       std::all_of(files.begin(), files.end(),
                                   [&](const QString& f) { return !editorWindow(f).isEmpty(); });
            })) {
            ADD_FAILURE() << "the editor's windows did not come: " << activeTitle().toStdString();
            return {};
        }
        return files;
    }
    QString editorWindow(const QString& file) const {
        return session->run("xdotool", {"search", "--name", QFileInfo(file).fileName() + " - Mousepad$"})
            .split('\n')
            .value(0)
            .trimmed();
    }
    // Saves the editor's text (Ctrl+S) until the file holds `expected`.
    bool editorSaves(const QString& expected, const QString& path = {}) {
        QString saved;
        const bool ok = X11Session::waitFor(
            [&] {
                if (!type(chord({ctrlKey}, sKey))) return false;
                QFile file(path.isEmpty() ? edited : path);
                saved = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
                return saved == expected;
            },
            30);
        if (!ok) ADD_FAILURE() << "the editor saved \"" << saved.toStdString() << "\"";
        return ok;
    }
    // Clicks (or double-clicks) at `x`, `y` in `window`, with the left button or another.
    void click(const QString& window, int x, int y, int times = 1, int button = 1) {
        session->run("xdotool",
                     {"mousemove", "--window", window, QString::number(x), QString::number(y), "click",
                      "--repeat", QString::number(times), "--delay", "40", QString::number(button)});
    }
    // Waits until PRIMARY holds `text`, as another program reads it (lines end in "\r\n" there).
    static bool primaryHolds(const QString& text, double seconds = 10) {
        return X11Session::waitFor(
            [&] {
                return QGuiApplication::clipboard()->text(QClipboard::Selection).replace("\r\n", "\n") ==
                       text;
            },
            seconds);
    }
    // The convert chord, where nothing counts as selected: the chord runs its other conversions,
    // which find nothing typed.
    bool convertFindsNothing() {
        const int before = logLines->count(nothingToConvert);
        if (!type(chord({superKey}, backslashKey))) return false;
        return X11Session::waitFor([&] { return logLines->count(nothingToConvert) > before; }, 20);
    }
    // The same strokes through the XTEST device, as an input tool types them.
    bool typeWithXdotool(const std::vector<Typist::Stroke>& strokes) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start("xdotool", xdotoolStrokes(strokes));
        return p.waitForStarted(60000) &&
               X11Session::waitFor([&] { return p.state() == QProcess::NotRunning; }, 30) &&
               p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The same strokes through the XTEST device, each key in the first group, as xdotool types them,
    // with each tap's hold kept by the server.
    bool typeInFirstGroup(const std::vector<Typist::Stroke>& strokes) {
        Typist tool(session->display(), Typist::Device::XTest);
        if (!tool.ready()) return false;
        tool.startInFirstGroup(strokes);
        return X11Session::waitFor([&] { return tool.done(); }, 30);
    }
    // Each key pressed and let go in turn; `held` keys go down first and up last.
    static std::vector<Typist::Stroke> strokes(const QList<quint8>& keys, const QList<quint8>& held = {}) {
        std::vector<Typist::Stroke> out;
        qint64 t = 0;
        for (quint8 m : held)
            out.push_back({t, m, true}), t += 40;
        for (quint8 k : keys) {
            out.push_back({t, k, true});
            out.push_back({t + 60, k, false});
            t += 120;
        }
        for (quint8 m : held)
            out.push_back({t, m, false}), t += 20;
        return out;
    }
    // `b` after `a`.
    static std::vector<Typist::Stroke> then(std::vector<Typist::Stroke> a,
                                            const std::vector<Typist::Stroke>& b) {
        const qint64 start = a.empty() ? 0 : a.back().atMs + 60;
        for (Typist::Stroke s : b)
            s.atMs += start, a.push_back(s);
        return a;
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
        return Typist::chord(modifiers, key, 100);
    }
    // The convert chord has switched the layout to Russian and the suite has typed what it converted.
    bool convertedToRussian() {
        return X11Session::waitFor(
            [&] {
                const auto current = installed->services.inputSources.currentKeyboardSource();
                return current && current->identifier.contains("ru") && !synthesizer->isBusy();
            },
            20);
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
        return convertedToRussian();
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
    std::shared_ptr<LogLines> logLines = std::make_shared<LogLines>();
    std::unique_ptr<InstalledPlatform> installed;
    std::unique_ptr<Typist> typist;
    QProcess terminal, editor, textWindow;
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
    startEditor("ghbdtn"); // the editor has taken the selection before the chord comes
    ASSERT_TRUE(convert());
    // The converter is through once it has put the clipboard back; the test types after that.
    EXPECT_TRUE(X11Session::waitFor([&] { return pasteboard.string() == "the user's clipboard"; }, 10));
    EXPECT_TRUE(editorSaves(QString::fromUtf8("привет")));

    // The texts were selected, never copied: the clipboard history keeps neither side of them.
    const ClipboardHistory& history = clipboard->history();
    for (const QString& text : {QString("ghbdtn"), QString::fromUtf8("привет")}) {
        EXPECT_FALSE(history.entries().contains(text)) << text.toStdString();
        for (const RichEntry& entry : history.richEntries())
            EXPECT_NE(entry.text, text) << text.toStdString();
    }
    EXPECT_EQ(history.entries().value(0), "the user's clipboard");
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
    ASSERT_TRUE(selectInTerminal(1, "stale"));
    pick();
    expectReceived(picked);
    // The terminal's selection is PRIMARY again once the pick is in: a middle click pastes it.
    click(window, 200, 100, 1, 2);
    expectReceived(picked + "stale");

    startEditor("x"); // selected: the pick replaces it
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

// Shell input with the English layout current, typed with the server's repeat on into a shell in the
// terminal from the server's keyboard device and through XTest with the first group locked around
// each key, as xdotool types: the doubled marks of redirections and here-documents reach the shell
// as typed, so it appends to the file it was told, with the here-document's text.
TEST_F(TerminalKeysX11Test, DoubledMarksOfTheEnglishLayoutReachTheShellAsTyped) {
    ASSERT_TRUE(autoRepeatOn(session->display()));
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
        {"the XTEST device in the first group", "g",
         [&](const std::vector<Typist::Stroke>& strokes) { return typeInFirstGroup(strokes); }},
    };
    auto shellRead = [&] {
        QFile file(lines);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The first keys typed as the terminal comes up can be lost even once the shell has prompted:
    // an empty line (Return) until the shell has read one, so the lines below all reach it.
    ASSERT_TRUE(X11Session::waitFor([&] {
        return type(usStrokes("\n")) && X11Session::waitFor([&] { return shellRead().contains('\n'); }, 3);
    })) << "the shell read no line; it read:\n"
        << shellRead().toStdString();
    auto& backend = static_cast<platform::x11::X11EventTaps&>(installed->services.eventTaps);
    platform::InputSources& sources = installed->services.inputSources;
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
            << shellRead().toStdString() << "\nthe suite logged:\n"
            << logLines->all().toStdString();
    }
}

// Lines with sentence marks, code and data typed into a terminal (cat) with the English layout
// current, as a person types them, from the server's keyboard device: the key that ends a switched
// word comes out as the Russian layout has it, code and data as typed, and a Russian phrase begun
// with a letter the short-word list switches stays Russian. The XTEST device, with the first group
// locked around each key as xdotool locks it, types the lines whose words each tell their layout
// alone.
TEST_F(TerminalKeysX11Test, MarksCodeAndPhrasesComeOutAsMeantInATerminal) {
    struct Line {
        QString usKeys;
        QString meant;
        bool wordByWord; // each word tells its layout by itself
    };
    const Line lines[] = {
        {"hello ghbdtn/ rfr ltkf", QString::fromUtf8("hello привет. как дела"), true},
        {"Ghbdtn? rfr ltkf&", QString::fromUtf8("Привет, как дела?"), true},
        {"f(x), y = 1", "f(x), y = 1", true},
        {"[1,2], [3,4]", "[1,2], [3,4]", true},
        {"{\"name\":\"test\",\"items\":[1,2,3]}", "{\"name\":\"test\",\"items\":[1,2,3]}", true},
        {"z gbie rjl", QString::fromUtf8("я пишу код"), false},
        {"yt gbie 'nj", QString::fromUtf8("не пишу это"), false},
    };
    struct Device {
        const char* name;
        std::function<bool(const std::vector<Typist::Stroke>&)> type;
        bool locksFirstGroup;
    };
    const Device devices[] = {
        {"the keyboard device", [&](const std::vector<Typist::Stroke>& s) { return type(s); }, false},
        {"the XTEST device in the first group",
         [&](const std::vector<Typist::Stroke>& s) { return typeInFirstGroup(s); }, true},
    };
    auto& backend = static_cast<platform::x11::X11EventTaps&>(installed->services.eventTaps);
    platform::InputSources& sources = installed->services.inputSources;
    startTerminal();
    QString meant;
    for (const Device& device : devices)
        for (const Line& line : lines) {
            if (device.locksFirstGroup && !line.wordByWord) continue;
            SCOPED_TRACE(std::string(device.name) + ": " + line.usKeys.toStdString());
            ASSERT_TRUE(sources.select(sources.keyboardSources().at(0)));
            ASSERT_TRUE(X11Session::waitFor([&] {
                return sources.currentKeyboardSource()->identifier ==
                       sources.keyboardSources().at(0)->identifier;
            }));
            ASSERT_TRUE(device.type(usStrokes(line.usKeys + "\n")));
            meant += line.meant + "\n";
            EXPECT_TRUE(X11Session::waitFor(
                [&] { return receivedText() == meant && !backend.holding() && !synthesizer->isBusy(); }, 30))
                << "cat got \"" << receivedText().toStdString() << "\"; the suite logged:\n"
                << logLines->all().toStdString();
            // The next line starts from what the terminal has.
            meant = receivedText();
        }
    EXPECT_EQ(terminal.state(), QProcess::Running);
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

// A selection the user has left with a click is not converted, though its program still holds
// PRIMARY: in another window of the same editor, in the one field it was made in (a Qt line edit
// keeps PRIMARY when a click takes the highlight away) and in xterm after a click beside it. The
// chord finds nothing selected and changes nothing.
TEST_F(TerminalKeysX11Test, ASelectionLeftWithAClickIsNotConverted) {
    platform::InputSources& sources = installed->services.inputSources;
    {
        SCOPED_TRACE("another window of the same editor");
        const QStringList files = startEditorWindows({"hello", "other"});
        ASSERT_EQ(files.size(), 2);
        const QString first = editorWindow(files[0]), second = editorWindow(files[1]);
        // Side by side, so that each takes its own clicks.
        session->run("xdotool", {"windowmove", "--sync", first, "0", "0"});
        session->run("xdotool", {"windowmove", "--sync", second, "700", "0"});
        // A double click below the text takes its last word.
        ASSERT_TRUE(X11Session::waitFor([&] {
            click(first, 200, 200, 2);
            return primaryHolds("hello", 3);
        }));
        click(second, 200, 200);
        ASSERT_TRUE(X11Session::waitFor([&] { return activeTitle().endsWith("edited2.txt - Mousepad"); }));
        EXPECT_TRUE(convertFindsNothing());
        EXPECT_TRUE(editorSaves("other", files[1]));
        editor.kill();
        editor.waitForFinished(60000);
    }
    {
        SCOPED_TRACE("the same field, a Qt line edit");
        ASSERT_TRUE(sources.select(sources.keyboardSources().at(0))); // what a conversion changed
        textWindow.setProcessEnvironment(environment());
        textWindow.start(TOVRIKA_X11_TEXT_WINDOW, {"Tovrika field"});
        ASSERT_TRUE(textWindow.waitForStarted(60000));
        ASSERT_TRUE(X11Session::waitFor([&] { return activeTitle() == "Tovrika field"; }));
        QString shown;
        auto shows = [&](const QString& text) {
            return X11Session::waitFor(
                [&] {
                    for (const QByteArray& line : textWindow.readAllStandardOutput().split('\n'))
                        if (line.startsWith("text:")) shown = QString::fromUtf8(line.mid(5));
                    return shown == text;
                },
                20);
        };
        ASSERT_TRUE(typeSlowly({43, 26, 46, 46, 32})); // h e l l o
        ASSERT_TRUE(shows("hello")) << shown.toStdString();
        const QString field =
            session->run("xdotool", {"search", "--name", "^Tovrika field$"}).split('\n').value(0).trimmed();
        ASSERT_TRUE(X11Session::waitFor([&] {
            click(field, 15, 20, 2);
            return primaryHolds("hello", 3);
        }));
        click(field, 300, 20); // the highlight goes, PRIMARY stays
        EXPECT_TRUE(convertFindsNothing());
        // Anything pasted would show before a key typed after it.
        ASSERT_TRUE(typeSlowly({spaceKey}));
        EXPECT_TRUE(shows("hello ")) << shown.toStdString();
    }
    {
        SCOPED_TRACE("xterm");
        ASSERT_TRUE(sources.select(sources.keyboardSources().at(0)));
        startTerminal();
        ASSERT_TRUE(selectInTerminal(7, "ghbdtn"));
        // On the desktop beside it, and back to the terminal without a click (one inside it soon
        // after the double click would be a triple click, which selects the line).
        session->run("xdotool", {"mousemove", "1200", "700", "click", "1"});
        session->run("xdotool", {"windowactivate", "--sync", window});
        ASSERT_TRUE(X11Session::waitFor([&] { return activeTitle() == "Tovrika term"; }));
        EXPECT_TRUE(convertFindsNothing());
        ASSERT_TRUE(typeSlowly({spaceKey}));
        expectReceived(" ");
    }
}

// Selections made with the keyboard are the user's and are converted in place, from the server's
// keyboard device and through xdotool, with the Shift of the selection let go before the chord or
// still held through it (a chord the program must not get: it would type "|" over the selection).
TEST_F(TerminalKeysX11Test, SelectionsMadeWithTheKeyboardAreConverted) {
    using Strokes = std::vector<Typist::Stroke>;
    const Strokes convertChord = chord({superKey}, backslashKey);
    struct Case {
        const char* name;
        QString text;
        Strokes keys; // the selection, and the chord where it is part of the keys
        QString selected;
        QString converted;
    };
    const Case cases[] = {
        {"Up, Home, Shift+End", "ghbdtn\nsecond",
         then(strokes({downKey, upKey, homeKey}), strokes({endKey}, {shiftKey})), "ghbdtn",
         QString::fromUtf8("привет\nsecond")},
        {"Shift+Left to the word's start", "say ghbdtn",
         then(strokes({endKey}), strokes({leftKey, leftKey, leftKey, leftKey, leftKey, leftKey}, {shiftKey})),
         "ghbdtn", QString::fromUtf8("say привет")},
        {"Control+Shift+Left", "say ghbdtn", then(strokes({endKey}), strokes({leftKey}, {ctrlKey, shiftKey})),
         "ghbdtn", QString::fromUtf8("say привет")},
        {"Control+A", "ghbdtn vbh", strokes({aKey}, {ctrlKey}), "ghbdtn vbh",
         QString::fromUtf8("привет мир")},
        {"Shift held through the chord", "ghbdtn",
         then(strokes({homeKey}), {{0, shiftKey, true},
                                   {40, endKey, true},
                                   {100, endKey, false},
                                   {200, superKey, true},
                                   {240, backslashKey, true},
                                   {340, backslashKey, false},
                                   {380, superKey, false},
                                   {420, shiftKey, false}}),
         "", QString::fromUtf8("привет")},
    };
    struct Device {
        const char* name;
        std::function<bool(const Strokes&)> type;
    };
    const Device devices[] = {
        {"the keyboard device", [&](const Strokes& s) { return type(s); }},
        {"the XTEST device", [&](const Strokes& s) { return typeWithXdotool(s); }},
    };
    platform::InputSources& sources = installed->services.inputSources;
    for (const Device& device : devices)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " from " + device.name);
            ASSERT_TRUE(sources.select(sources.keyboardSources().at(0)));
            startEditor(c.text);
            ASSERT_TRUE(device.type(c.keys));
            if (!c.selected.isEmpty()) {
                ASSERT_TRUE(primaryHolds(c.selected))
                    << QGuiApplication::clipboard()->text(QClipboard::Selection).toStdString();
                ASSERT_TRUE(device.type(convertChord));
            }
            EXPECT_TRUE(convertedToRussian()) << "not converted";
            EXPECT_TRUE(editorSaves(c.converted));
            editor.kill();
            editor.waitForFinished(60000);
        }
}

// FeatherPad (Qt 5) publishes no selection made with Shift+Home or Control+A as PRIMARY, which it
// may still hold for an older one it did publish (Shift+End): the chord copies what the keys
// selected with Control+Insert and converts it in place, from the keyboard device and through
// XTest, and the clipboard goes back as it was, with nothing of the conversion in its history.
TEST_F(TerminalKeysX11Test, ASelectionTheProgramKeepsToItselfIsConverted) {
    using Strokes = std::vector<Typist::Stroke>;
    struct Case {
        const char* name;
        QString text;
        bool olderSelectionKept; // PRIMARY still the editor's first line (else another program's)
        Strokes keys;
        QString converted;
    };
    const Case cases[] = {
        {"Control+A", "ghbdtn vbh", false, chord({ctrlKey}, aKey), QString::fromUtf8("привет мир")},
        {"Shift+Home at the line's end", "ok\nghbdtn, vbh!", false,
         then(strokes({downKey, endKey}), chord({shiftKey}, homeKey)), QString::fromUtf8("ok\nприветб мир!")},
        {"Control+A after a published selection", "ghbdtn\nvbh", true, chord({ctrlKey}, aKey),
         QString::fromUtf8("привет\nмир")},
        {"Shift+Home after a published selection", "stale\nghbdtn vbh", true,
         then(strokes({downKey, endKey}), chord({shiftKey}, homeKey)),
         QString::fromUtf8("stale\nпривет мир")},
    };
    struct Device {
        const char* name;
        std::function<bool(const Strokes&)> type;
    };
    const Device devices[] = {
        {"the keyboard device", [&](const Strokes& s) { return type(s); }},
        {"the XTEST device", [&](const Strokes& s) { return typeWithXdotool(s); }},
    };
    platform::Pasteboard& pasteboard = installed->services.pasteboard;
    pasteboard.setString("the user's clipboard");
    ASSERT_TRUE(X11Session::waitFor(
        [&] { return clipboard->history().entries().value(0) == "the user's clipboard"; }, 10));
    platform::InputSources& sources = installed->services.inputSources;
    for (const Device& device : devices)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " from " + device.name);
            ASSERT_TRUE(sources.select(sources.keyboardSources().at(0)));
            if (!startFeatherPad(c.text)) GTEST_SKIP() << "no featherpad";
            if (!c.olderSelectionKept) {
                QGuiApplication::clipboard()->setText("elsewhere", QClipboard::Selection);
                ASSERT_TRUE(primaryHolds("elsewhere"));
            }
            ASSERT_TRUE(device.type(c.keys));
            ASSERT_TRUE(device.type(chord({superKey}, backslashKey)));
            EXPECT_TRUE(convertedToRussian()) << "not converted; the suite logged:\n"
                                              << logLines->all().toStdString();
            EXPECT_TRUE(
                X11Session::waitFor([&] { return pasteboard.string() == "the user's clipboard"; }, 10))
                << pasteboard.string().value_or("(none)").toStdString();
            // FeatherPad ends the file with a line break when it saves.
            EXPECT_TRUE(editorSaves(c.converted + "\n"));
            editor.kill();
            editor.waitForFinished(60000);
        }
    EXPECT_EQ(logLines->count(nothingToConvert), 0);
    // The history, which the tests before this one filled too, has nothing of the conversions.
    const ClipboardHistory& history = clipboard->history();
    EXPECT_EQ(history.entries().value(0), "the user's clipboard");
    for (const Case& c : cases)
        for (const QString& line : (c.text + '\n' + c.converted).split('\n')) {
            for (const QString& entry : history.entries())
                EXPECT_FALSE(entry.contains(line)) << entry.toStdString();
            for (const RichEntry& entry : history.richEntries())
                EXPECT_FALSE(entry.text.contains(line)) << entry.text.toStdString();
        }
}

// Keys that select in a text field go to the terminal's program, which selects nothing by them:
// the chord finds nothing selected there and sends the terminal no copy key of any kind.
TEST_F(TerminalKeysX11Test, KeysThatSelectElsewhereBringNoCopyKeyToATerminal) {
    startTerminal();
    // Past the Backspaces that found the terminal ready.
    auto sent = [&] {
        QByteArray bytes = receivedBytes();
        while (!bytes.isEmpty() && (bytes[0] == 0x7f || bytes[0] == 0x08))
            bytes.remove(0, 1);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<Typist::Stroke> keys;
        QByteArray bytes; // what the terminal gives its program for them
    };
    const Case cases[] = {
        {"Shift+Home", chord({shiftKey}, homeKey), "\x1b[1;2H"},
        {"Control+A", chord({ctrlKey}, aKey), "\x01"},
    };
    QByteArray expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expected += c.bytes;
        ASSERT_TRUE(type(c.keys));
        ASSERT_TRUE(X11Session::waitFor([&] { return sent() == expected; }, 20))
            << "cat got \"" << receivedBytes().toStdString() << "\"";
        EXPECT_TRUE(convertFindsNothing());
        // Anything the chord sent would come before a key typed after it.
        ASSERT_TRUE(typeSlowly({spaceKey}));
        expected += ' ';
        EXPECT_TRUE(X11Session::waitFor([&] { return sent() == expected; }, 20))
            << "cat got \"" << receivedBytes().toStdString() << "\"";
    }
    EXPECT_EQ(terminal.state(), QProcess::Running) << "the program in the terminal ended";
}

// A key that selects can reach the program after the suite has seen the convert chord behind it:
// keys held back during a retype go to both at once, and a busy program reads its keys late. The
// chord then waits for the program to take PRIMARY. Here the editor is stopped while the keys come
// and goes on once the suite has the chord; PRIMARY is another program's (this one's) till then.
TEST_F(TerminalKeysX11Test, ASelectionTheProgramMakesAfterTheChordIsConverted) {
    startEditor("ghbdtn");
    ASSERT_TRUE(typeSlowly({homeKey}));
    QGuiApplication::clipboard()->setText("elsewhere", QClipboard::Selection);
    ASSERT_TRUE(primaryHolds("elsewhere"));
    platform::EventTaps& taps = installed->services.eventTaps;
    // The chord's key-down is the suite's alone; its release comes after it.
    bool chordDone = false;
    const auto tap = taps.createTap(
        platform::eventMaskBit(platform::EventType::KeyUp),
        [&](platform::Event& e) {
            if (e.keyCode() == 42) chordDone = true;
            return true;
        },
        true);
    ASSERT_TRUE(tap);
    const pid_t pid = pid_t(editor.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(X11Session::waitFor([&] {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().split(')').value(1).trimmed().startsWith('T');
    }));
    ASSERT_TRUE(type(strokes({endKey}, {shiftKey})));
    ASSERT_TRUE(type(chord({superKey}, backslashKey)));
    const bool seen = X11Session::waitFor([&] { return chordDone; }, 20);
    ::kill(pid, SIGCONT);
    taps.removeTap(*tap);
    ASSERT_TRUE(seen) << "the chord's release never came; the suite logged:\n"
                      << logLines->all().toStdString();
    EXPECT_TRUE(convertedToRussian()) << "not converted";
    EXPECT_EQ(logLines->count(nothingToConvert), 0);
    EXPECT_TRUE(editorSaves(QString::fromUtf8("привет")));
}

} // namespace
} // namespace tovrika::test

int main(int argc, char** argv) {
    return tovrika::test::runOnAPrivateDesktop(argc, argv, tovrika::test::desktopSession);
}
