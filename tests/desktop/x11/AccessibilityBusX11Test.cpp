// The accessibility bus on a real X server (Xvfb with openbox) and a session of the test's own:
// whether the focus takes text and dictation typing into it or only copying, the folder of a real
// file manager's icon under the pointer and folder peek over it, and the file-manager watcher
// reading a window's location where its title shows only the folder's name.
#include "../DesktopServicesOf.h"
#include "X11Session.h"
#include "desktop/FinderWindowWatcher.h"
#include "desktop/FolderPeek.h"
#include "desktop/view/PeekPanel.h"
#include "dictation/Dictation.h"
#include "dictation/DictationFeedback.h"
#include "keyboard/EventSynthesizer.h"
#include "platform/Pasteboard.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/QtScheduler.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/AtspiSession.h"
#include "support/DictationServicesInstalled.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace tovrika;
using namespace tovrika::platform;
using namespace tovrika::platform::x11;
using tovrika::platform::linux_backend::AtspiAccessibility;
using tovrika::platform::linux_backend::AtspiElements;
using tovrika::test::AtspiSession;
using tovrika::test::X11Session;

namespace {

constexpr uint kText = 61, kEntry = 79, kPassword = 40, kPushButton = 43;
constexpr quint64 kEditable = 1ull << 7, kReadOnly = 1ull << 43;
const QStringList kTextInterfaces = {"org.a11y.atspi.Accessible", "org.a11y.atspi.Text",
                                     "org.a11y.atspi.EditableText"};

TEST(AtspiFocus, WhatTakesTypedText) {
    const struct {
        const char* what;
        uint role;
        quint64 states;
        QStringList interfaces;
        bool takes;
    } cases[] = {
        {"an editable text field", kText, kEditable, kTextInterfaces, true},
        {"an editable entry with plain text", kEntry, kEditable, {"org.a11y.atspi.Text"}, true},
        {"a read-only text field", kText, kEditable | kReadOnly, kTextInterfaces, false},
        {"a text field that is not editable", kText, 0, kTextInterfaces, false},
        {"a password field", kPassword, kEditable, kTextInterfaces, false},
        {"an editable element without text", kPushButton, kEditable, {"org.a11y.atspi.Action"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linux_backend::takesTypedText(c.role, c.states, c.interfaces), c.takes) << c.what;
}

// Hands the recording straight to a recogniser that answers a fixed text.
class SpeakingRecorder : public LevelRecorder {
public:
    bool start(const QString& path, QString*) override {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("audio") == 5;
    }
    double averagePower() override { return -20; }
    bool stop(QString*) override { return true; }
};

class QuietPanel : public DictationStatusPanel {
public:
    void show(const QString& text, const QRectF&) override { shown << text; }
    void hide() override {}
    QStringList shown;
};

class AccessibilityBusX11 : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        session = std::make_unique<X11Session>(true, "1280x800");
        if (!session->started()) GTEST_SKIP() << "no Xvfb with openbox: " << session->error().toStdString();
        atspi = std::make_unique<AtspiSession>(session->display());
        if (!atspi->started()) GTEST_SKIP() << "no accessibility bus: " << atspi->error().toStdString();
        x = X11Connection::open(session->display());
        ASSERT_TRUE(x);
        auto screens = std::make_shared<X11Screens>(x);
        services().install<Scheduler>(std::make_shared<linux_backend::QtScheduler>());
        windows = std::make_shared<X11Windows>(x, screens, service<Scheduler>());
        services().install<Screens>(screens);
        services().install<WindowServer>(std::static_pointer_cast<WindowServer>(windows));
        services().install<Workspace>(std::make_shared<X11Workspace>(
            x, windows, service<Processes>(), services().find<Bundle>(), services().find<ApplicationHost>()));
        elements = AtspiElements::connect(atspi->session(), true, windows);
        ASSERT_TRUE(elements) << "the accessibility bus is not reachable";
        services().install<UiElements>(elements);
        services().install<Accessibility>(std::make_shared<AtspiAccessibility>(windows, elements));
    }
    void TearDown() override {
        for (auto& p : clients) {
            p->kill();
            p->waitForFinished(60000);
        }
        clients.clear();
        services().clear();
        elements.reset();
        atspi.reset();
        SimFixture::TearDown();
    }
    QProcess* start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(program, args);
        if (!p->waitForStarted(60000)) return nullptr;
        clients.push_back(std::move(p));
        return clients.back().get();
    }
    // The X window of a process, once it is managed.
    std::optional<WindowElement> windowOf(qint64 pid, const QString& title = {}) {
        std::optional<WindowElement> found;
        X11Session::waitFor([&] {
            for (const auto& w : windows->windows(pid))
                if (title.isEmpty() || w.title == title) found = w;
            return found.has_value();
        });
        return found;
    }
    // The file manager in the test's session, its home and settings in the temporary folder.
    QProcess* startFileManager(const QStringList& args) {
        QProcessEnvironment env = atspi->environment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.path() + "/.config");
        env.insert("XDG_CACHE_HOME", dir.path() + "/.cache");
        env.insert("XDG_DATA_HOME", dir.path() + "/.local/share");
        env.insert("XDG_RUNTIME_DIR", dir.path() + "/run");
        QDir().mkpath(dir.path() + "/run");
        QFile::setPermissions(dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return start(fileManager, args, env);
    }
    std::optional<QRectF> itemFrame(qint64 pid, const QString& name) {
        std::optional<QRectF> rect;
        X11Session::waitFor([&] {
            const auto found = elements->findElements(pid, "list item", name);
            if (!found.isEmpty()) rect = found.first();
            return rect.has_value();
        });
        return rect;
    }
    QString fileManager = QStandardPaths::findExecutable("pcmanfm-qt");
    std::unique_ptr<X11Session> session;
    std::unique_ptr<AtspiSession> atspi;
    std::shared_ptr<X11Connection> x;
    std::shared_ptr<X11Windows> windows;
    std::shared_ptr<AtspiElements> elements;
    std::vector<std::unique_ptr<QProcess>> clients;
    QTemporaryDir dir;
};

TEST_F(AccessibilityBusX11, DictationTypesIntoAFocusedTextFieldAndOnlyCopiesElsewhere) {
    ASSERT_TRUE(installKeyboardServices(session->display()));
    auto pasteboard = std::make_shared<sim::SimPasteboard>();
    services().install<Pasteboard>(pasteboard);
    auto panel = std::make_shared<QuietPanel>();
    world.permissions->microphone = true;

    QProcessEnvironment env = atspi->environment();
    QProcess* client = start(TOVRIKA_FOCUS_WINDOW, {"Dictation target", "text"}, env);
    ASSERT_TRUE(client);
    QString output;
    auto read = [&] { output += QString::fromUtf8(client->readAllStandardOutput()); };
    ASSERT_TRUE(X11Session::waitFor([&] {
        read();
        return output.contains("ready:");
    }));
    const auto window = windowOf(client->processId());
    ASSERT_TRUE(window) << "the focus window is not managed";
    // The toolkit joins the bus on its own time; once it shows there, a focus change is seen.
    ASSERT_TRUE(X11Session::waitFor([&] {
        return !elements->applicationWindows(client->processId()).isEmpty();
    })) << "the focus window exports nothing";
    auto focusOn = [&](const char* which) {
        client->write(QByteArray("focus ") + which + "\n");
        bool known = false;
        elements->onFocusKnown = [&] { known = true; };
        const bool told = X11Session::waitFor([&] { return known; }, 20);
        elements->onFocusKnown = nullptr;
        // The answer counts only while the window manager has the window active too.
        return told && X11Session::waitFor(
                           [&] {
                               const auto active = windows->focusedWindow();
                               return active && active->pid == client->processId();
                           },
                           20);
    };

    ASSERT_TRUE(focusOn("text"));
    // A loaded machine may deliver an earlier focus event first: wait for the answer to settle.
    ASSERT_TRUE(X11Session::waitFor(
        [] {
            return services().get<Accessibility>().focusedElementIsEditable() == std::optional<bool>(true);
        },
        20));

    QStringList typed;
    EventSynthesizer synthesizer(service<Scheduler>(), services().find<EventTaps>());
    Dictation dictation(
        test::installedDictationServices(),
        [](const QString&, std::function<void(const QString&)> done) { done("hello there"); },
        [] { return std::make_unique<SpeakingRecorder>(); },
        [&](const QString& text) {
            typed << text;
            synthesizer.sendUnicodeString(text);
        },
        panel);
    auto dictate = [&] {
        dictation.toggle();
        EXPECT_TRUE(X11Session::waitFor([&] { return dictation.isRecording(); }, 20));
        dictation.toggle();
        return X11Session::waitFor([&] { return !dictation.isBusy(); }, 20);
    };
    ASSERT_TRUE(dictate());
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            read();
            return output.contains("text:hello there. \n");
        },
        20))
        << output.toStdString();
    EXPECT_EQ(pasteboard->string().value_or(""), "hello there.");
    EXPECT_FALSE(panel->shown.contains("📋 Copied to clipboard"));

    // The focus on a button: the text is only copied, nothing reaches the field.
    ASSERT_TRUE(focusOn("button"));
    // A loaded machine may deliver an earlier focus event first: wait for the answer to settle.
    ASSERT_TRUE(X11Session::waitFor(
        [] {
            return services().get<Accessibility>().focusedElementIsEditable() == std::optional<bool>(false);
        },
        20));
    pasteboard->setString("previous");
    read();
    output.clear();
    ASSERT_TRUE(dictate());
    EXPECT_EQ(pasteboard->string().value_or(""), "hello there.");
    EXPECT_TRUE(X11Session::waitFor([&] { return panel->shown.contains("📋 Copied to clipboard"); }, 20));
    EXPECT_EQ(typed, QStringList({"hello there. "}));
    read();
    EXPECT_FALSE(output.contains("text:")) << output.toStdString();
}

TEST_F(AccessibilityBusX11, FolderPeekOpensOverARealFileManagerWithTheFolderUnderThePointer) {
    if (fileManager.isEmpty()) GTEST_SKIP() << "pcmanfm-qt is not installed";
    const QString shown = dir.path() + "/Alpha";
    ASSERT_TRUE(QDir().mkpath(shown + "/Inner/Deep"));
    ASSERT_TRUE(QDir().mkpath(shown + "/Second"));
    for (const char* name : {"one.txt", "two.txt"}) {
        QFile f(shown + "/Inner/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile plain(shown + "/notes.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    QProcess* fm = startFileManager({shown});
    ASSERT_TRUE(fm);
    const auto window = windowOf(fm->processId(), "Alpha");
    ASSERT_TRUE(window) << "no file-manager window titled with the folder's name";
    const auto inner = itemFrame(fm->processId(), "Inner");
    ASSERT_TRUE(inner) << "the file manager exports no icon of the folder";
    const auto notes = itemFrame(fm->processId(), "notes.txt");
    ASSERT_TRUE(notes);

    // Its windows as it exports them, where the window system shows them.
    const auto exported = elements->applicationWindows(fm->processId());
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported[0].title, "Alpha");
    EXPECT_TRUE(exported[0].frame.intersects(window->frame));
    EXPECT_FALSE(exported[0].minimized);

    // The hit test alone: the icon's element names the folder; a file's icon is no folder.
    const auto hit =
        FolderPeek::folderURLUnderCursor(services().find<Screens>(), elements.get(), inner->center());
    ASSERT_TRUE(hit) << "no folder under the folder's icon";
    EXPECT_EQ(hit->folder, shown + "/Inner");
    ASSERT_TRUE(hit->frame);
    EXPECT_LE(hit->frame->width(), 200);
    EXPECT_TRUE(hit->frame->contains(inner->center())) << "the folder's frame where its icon shows";
    EXPECT_FALSE(
        FolderPeek::folderURLUnderCursor(services().find<Screens>(), elements.get(), notes->center()));

    // A person's click on the icon opens the peek panel of that folder.
    auto pointer = std::make_shared<X11GlobalPointer>(x, services().find<Scheduler>());
    ASSERT_TRUE(pointer->listening());
    services().install<GlobalPointer>(pointer);
    WidgetPeekPanels panels{services().find<Scheduler>(), services().find<FolderIcons>()};
    FolderPeek peek{&panels, test::installedPeekServices()};
    peek.start();
    const QPointF at = inner->center();
    session->run("xdotool", {"mousemove", QString::number(int(at.x())), QString::number(int(at.y()))});
    session->run("xdotool", {"mousedown", "1", "sleep", "0.1", "mouseup", "1"});
    ASSERT_TRUE(X11Session::waitFor([&] { return peek.panel() && peek.panel()->isVisible(); }, 20))
        << "no peek panel after a click on the folder";
    EXPECT_EQ(peek.currentFolder().value_or(""), shown + "/Inner");
    EXPECT_TRUE(peek.isSticky());
    // The panel clears the folder it shows, above or below it, on the same screen.
    const QRectF panelFrame = peek.panel()->frame();
    EXPECT_FALSE(panelFrame.intersects(*hit->frame)) << "the panel covers its folder";
    EXPECT_TRUE(services().get<Screens>().primary()->visibleFrame.contains(panelFrame));
    peek.stop();
}

TEST_F(AccessibilityBusX11, WatcherReportsAFolderWhoseTitleShowsOnlyItsName) {
    if (fileManager.isEmpty()) GTEST_SKIP() << "pcmanfm-qt is not installed";
    const QString first = dir.path() + "/Desktop";
    const QString second = dir.path() + "/Desktop/Photos";
    ASSERT_TRUE(QDir().mkpath(second));
    QProcess* fm = startFileManager({first});
    ASSERT_TRUE(fm);
    ASSERT_TRUE(windowOf(fm->processId(), "Desktop"));
    ASSERT_TRUE(X11Session::waitFor(
        [] { return !FinderWindowWatcher::fileManagers(services().find<Workspace>()).isEmpty(); }));

    QStringList reported;
    FinderWindowWatcher watcher{test::installedWatcherServices()};
    watcher.onFolderOpened = [&](const QString& f) { reported << f; };
    watcher.start();
    EXPECT_EQ(watcher.attachedPid(), fm->processId());

    // A second window of the running file manager, as its "open in new window" makes one.
    ASSERT_TRUE(startFileManager({"--new-window", second}));
    ASSERT_TRUE(windowOf(fm->processId(), "Photos")) << "no second window titled with the folder's name";
    EXPECT_TRUE(X11Session::waitFor([&] { return !reported.isEmpty(); }, 20));
    EXPECT_EQ(reported, QStringList({second}));
    watcher.onFolderOpened = nullptr;
}

TEST_F(AccessibilityBusX11, AProgramThatExportsNothingIsAnsweredWithNothingAndLoggedOnce) {
    QProcess* client = session->startClient("Plain X client", 400, 300);
    ASSERT_TRUE(client);
    const auto window = windowOf(client->processId());
    ASSERT_TRUE(window);
    ASSERT_TRUE(X11Session::waitFor([&] {
        const auto focused = windows->focusedWindow();
        return focused && focused->pid == client->processId();
    })) << "the plain window did not take the focus";
    // The window manager may still place the window after it is first listed: its centre is read
    // again until the window under it is the plain one.
    QPointF inside;
    ASSERT_TRUE(X11Session::waitFor([&] {
        const auto now = windowOf(client->processId());
        if (!now) return false;
        inside = now->frame.center();
        const auto under = windows->windowAtPoint(inside);
        return under && under->pid == client->processId();
    })) << "the plain window is not under its centre";
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(elements->elementAt(inside, 0.1));
        EXPECT_EQ(services().get<Accessibility>().focusedElementIsEditable(), std::nullopt);
    }
    EXPECT_TRUE(elements->applicationWindows(client->processId()).isEmpty());
    EXPECT_EQ(log().lines().filter("exports no elements").size(), 1);
    EXPECT_EQ(log().lines().filter("tells nothing of its focus").size(), 1);
}

} // namespace
