// A Qt 5 program of another process beside the suite (pcmanfm-qt, its location bar), over the
// services as main() installs them, on a desktop of the program's own with an us,ru keymap. Qt 5
// builds its keyboard state anew from every keymap notice, in the first group with no modifiers,
// and keeps it so until the next state notice. The server sends such a keymap notice whenever the
// core keyboard's keys come from another device than the last: from the keyboard, then from XTest
// (the suite's posts) and back. Whatever the suite types (a retype, text, a character no layout has
// on a spare key code) must leave that program typing in the group the server has, whether the
// person types on the keyboard or through an input tool on XTest.
#include "KeyboardDevices.h"
#include "PrivateDesktopMain.h"
#include "SuiteKeys.h"
#include "X11Session.h"
#include "platform/Services.h"
#include "platform/x11/X11Keyboard.h"
#include "shell/BackendTable.h"
#include "support/SuiteBundle.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace tovrika::test {
namespace {

X11Session* desktopSession = nullptr;

constexpr quint8 ctrlKey = 37, aKey = 38, lKey = 46, backspaceKey = 22, spaceKey = 65;
// The keys of "ghbdtn" (привет on the ru layout) and of "vbh" (мир).
const QList<quint8> ghbdtnKeys = {42, 43, 56, 40, 28, 57};
const QList<quint8> vbhKeys = {55, 56, 43};

class LayoutKeptX11Test : public SuiteKeysTest {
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
        backend = dynamic_cast<platform::x11::X11EventTaps*>(&os.eventTaps);
        ASSERT_TRUE(backend);
        ASSERT_TRUE(selectGroup(0));
        person = std::make_unique<Typist>(session->display());
        tool = std::make_unique<Typist>(session->display(), Typist::Device::XTest);
        ASSERT_TRUE(person->ready() && tool->ready());
        startSuiteKeys(os);
        // The typists' strokes keep their holds by the server's clock, so the repeat stays on as a
        // person's session has it.
        ASSERT_TRUE(autoRepeatOn(session->display()));

        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", session->display());
        env.remove("QT_QPA_PLATFORM");
        fileManager.setProcessEnvironment(env);
        fileManager.setProcessChannelMode(QProcess::MergedChannels);
        fileManager.start("pcmanfm-qt", {folder.path()});
        if (!fileManager.waitForStarted(60000)) GTEST_SKIP() << "no pcmanfm-qt";
        // Brought to the front once its window shows: a busy window manager may leave it behind.
        QString window, front;
        ASSERT_TRUE(X11Session::waitFor(
            [&] {
                window = session
                             ->run("xdotool", {"search", "--onlyvisible", "--pid",
                                               QString::number(fileManager.processId())})
                             .split('\n')
                             .value(0)
                             .trimmed();
                if (window.isEmpty()) return false;
                session->run("xdotool", {"windowactivate", window});
                const auto app = os.workspace.frontmostApplication();
                front = app ? app->name : QStringLiteral("(none)");
                return front.toLower().contains("pcmanfm");
            },
            120))
            << "pcmanfm-qt never came to the front; its window: " << window.toStdString()
            << ", in front: " << front.toStdString() << "; "
            << (fileManager.state() == QProcess::NotRunning ? "it has ended: " : "it runs: ")
            << fileManager.readAll().toStdString();
        // Its location bar takes the keys from now on.
        ASSERT_TRUE(typeSlowly(*tool, {}, {ctrlKey}, lKey));
    }
    void TearDown() override {
        if (fileManager.state() != QProcess::NotRunning) {
            fileManager.kill();
            fileManager.waitForFinished(60000);
        }
        stopSuiteKeys();
        installed.reset();
        platform::services().clear();
    }

    bool selectGroup(int group) {
        platform::InputSources& sources = installed->services.inputSources;
        const QString id = sources.keyboardSources().at(group)->identifier;
        return sources.select(sources.keyboardSources().at(group)) && X11Session::waitFor([&] {
                   const auto current = sources.currentKeyboardSource();
                   return current && current->identifier == id;
               });
    }
    // The keys one after another, as a person types them; `chordKey` pressed last with `held` down.
    // Returns once the server has handled them all: another client's requests sent after may
    // otherwise be handled first.
    static bool typeSlowly(Typist& device, const QList<quint8>& keys, const std::vector<quint8>& held = {},
                           quint8 chordKey = 0) {
        std::vector<Typist::Stroke> strokes;
        qint64 t = 0;
        for (quint8 k : keys) {
            strokes.push_back({t, k, true});
            strokes.push_back({t + 80, k, false});
            t += 150;
        }
        if (chordKey) {
            for (quint8 m : held)
                strokes.push_back({t, m, true}), t += 40;
            strokes.push_back({t, chordKey, true});
            strokes.push_back({t + 80, chordKey, false});
            t += 120;
            for (quint8 m : held)
                strokes.push_back({t, m, false}), t += 20;
        }
        device.start(std::move(strokes));
        if (!X11Session::waitFor([&] { return device.done(); }, 20)) return false;
        device.sync();
        return true;
    }
    // Once the suite has posted all it means to and the core keyboard follows the person's device
    // again; with `group` >= 0, once that group is current too (a retype switches it).
    bool suiteIdle(int group = -1) {
        platform::InputSources& sources = installed->services.inputSources;
        return X11Session::waitFor(
            [&] {
                const auto current = sources.currentKeyboardSource();
                const bool inGroup =
                    group < 0 ||
                    (current && current->identifier == sources.keyboardSources().at(group)->identifier);
                return inGroup && !synthesizer->isBusy() && !backend->holding() &&
                       !backend->returningToKeyboard();
            },
            20);
    }
    // What the location bar shows: selected all (Ctrl+A after every key typed so far, from
    // `device`), it is the X selection. Empties the bar after.
    QString barText(Typist& device) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QString none = "(nothing selected)";
        clipboard->setText(none, QClipboard::Selection);
        if (!typeSlowly(device, {}, {ctrlKey}, aKey)) return "(not typed)";
        QString text = none;
        X11Session::waitFor(
            [&] {
                text = clipboard->text(QClipboard::Selection);
                return text != none && !text.isEmpty();
            },
            20);
        typeSlowly(device, {backspaceKey});
        return text;
    }

    X11Session* session = nullptr;
    QTemporaryDir bundle, folder;
    std::unique_ptr<InstalledPlatform> installed;
    platform::x11::X11EventTaps* backend = nullptr;
    std::unique_ptr<Typist> person, tool;
    QProcess fileManager;
};

// A word typed in the English layout and meant in Russian is retyped in Russian, and the next word
// typed there comes out in Russian too, typed on the keyboard or through XTest.
TEST_F(LayoutKeptX11Test, TheRetypedWordAndTheNextComeOutInTheNewLayout) {
    for (Typist* device : {person.get(), tool.get()}) {
        SCOPED_TRACE(device == person.get() ? "typed on the keyboard" : "typed through XTest");
        ASSERT_TRUE(selectGroup(0));
        ASSERT_TRUE(typeSlowly(*device, ghbdtnKeys + QList<quint8>{spaceKey}));
        ASSERT_TRUE(suiteIdle(1)) << "no retype";
        ASSERT_TRUE(typeSlowly(*device, vbhKeys + QList<quint8>{spaceKey}));
        ASSERT_TRUE(suiteIdle());
        EXPECT_EQ(barText(*device), QString::fromUtf8("привет мир "));
    }
}

// Whatever the suite types with the Russian group locked, the keys typed after it in the program
// read in that group, on the keyboard and through XTest.
TEST_F(LayoutKeptX11Test, TheNextKeysAfterWhatTheSuiteTypesReadInTheGroupLocked) {
    const QString snowman = QString::fromUtf8("☃");
    struct Case {
        const char* name;
        QString typed;
        bool keyGivenBack; // the spare key code mapped for it is given back before the next keys
    };
    const Case cases[] = {
        {"text of the group locked", QString::fromUtf8("да "), false},
        {"text of the other group", "ok ", false},
        {"a character no layout has", snowman + " ", false},
        {"a character no layout has, its key code given back", snowman + " ", true},
    };
    for (Typist* device : {person.get(), tool.get()}) {
        // The bar emptied from the device, so that the keys before the suite's came from it.
        ASSERT_TRUE(typeSlowly(*device, {}, {ctrlKey}, aKey) && typeSlowly(*device, {backspaceKey}));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (device == person.get() ? ", typed on the keyboard" : ", typed through XTest"));
            ASSERT_TRUE(selectGroup(1));
            synthesizer->sendUnicodeString(c.typed);
            ASSERT_TRUE(suiteIdle());
            if (c.keyGivenBack) {
                ASSERT_TRUE(X11Session::waitFor([&] { return backend->spareKeys().inUse().isEmpty(); }, 20));
            }
            ASSERT_TRUE(typeSlowly(*device, vbhKeys));
            ASSERT_TRUE(suiteIdle());
            EXPECT_EQ(barText(*device), c.typed + QString::fromUtf8("мир"));
        }
    }
}

} // namespace
} // namespace tovrika::test

int main(int argc, char** argv) {
    return tovrika::test::runOnAPrivateDesktop(argc, argv, tovrika::test::desktopSession);
}
