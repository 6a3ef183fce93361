// The X11 backends against a real window manager, each answer checked with wmctrl, xprop and xdotool.
#include "platform/x11/X11WindowSystem.h"
#include "X11Session.h"
#include "platform/Log.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/LinuxServices.h"
#include "platform/x11/WindowSystemServices.h"
#include "support/SimFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xtest.h>

using namespace tovrika::platform;
using namespace tovrika::platform::x11;
using tovrika::test::X11Session;

namespace {

// One line of `wmctrl -l -p -G`: id, desktop, pid, x, y, width, height, host, title.
struct WmctrlWindow {
    quint32 id = 0;
    qint64 pid = 0;
    QRect geometry;
    QString title;
};

QList<WmctrlWindow> wmctrlList(const X11Session& s) {
    QList<WmctrlWindow> out;
    static const QRegularExpression line(
        R"(^(0x[0-9a-f]+)\s+(-?\d+)\s+(\d+)\s+(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+\S+\s+(.*)$)");
    for (const QString& l : s.run("wmctrl", {"-l", "-p", "-G"}).split('\n', Qt::SkipEmptyParts)) {
        const auto m = line.match(l);
        if (!m.hasMatch()) continue;
        out.append({m.captured(1).toUInt(nullptr, 16), m.captured(3).toLongLong(),
                    QRect(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                          m.captured(7).toInt()),
                    m.captured(8)});
    }
    return out;
}

std::optional<WmctrlWindow> wmctrlWindow(const X11Session& s, quint32 id) {
    for (const auto& w : wmctrlList(s))
        if (w.id == id) return w;
    return std::nullopt;
}

QString xprop(const X11Session& s, quint32 id, const QString& property) {
    return s.run("xprop", {"-id", QString::number(id), property}).trimmed();
}

QString rootProp(const X11Session& s, const QString& property) {
    return s.run("xprop", {"-root", property}).trimmed();
}

// `_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4` as left, right, top, bottom.
QList<int> numbers(const QString& xpropLine) {
    QList<int> out;
    const QString values = xpropLine.section('=', 1);
    for (const QString& v : values.split(',', Qt::SkipEmptyParts))
        out << v.trimmed().toInt();
    return out;
}

// The client area's corner on the root, from xwininfo. (wmctrl and xdotool add the client's offset
// inside its frame once more, so their positions are not the window's.)
QPoint clientCorner(const X11Session& s, quint32 id) {
    const QString info = s.run("xwininfo", {"-id", QString::number(id)});
    const auto x = QRegularExpression(R"(Absolute upper-left X:\s+(-?\d+))").match(info);
    const auto y = QRegularExpression(R"(Absolute upper-left Y:\s+(-?\d+))").match(info);
    return x.hasMatch() && y.hasMatch() ? QPoint(x.captured(1).toInt(), y.captured(1).toInt())
                                        : QPoint(-99999, -99999);
}

// A round trip on `c`, answering its request's number: xcb numbers every request, so two fences
// tell how many requests went out between them.
unsigned fence(xcb_connection_t* c) {
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    free(xcb_get_input_focus_reply(c, cookie, nullptr));
    return cookie.sequence;
}

void setProperty(X11Connection& x, quint32 window, const char* name, xcb_atom_t type, int format,
                 const QByteArray& data) {
    xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, window, x.atom(name), type, uint8_t(format),
                        uint32_t(data.size() / (format / 8)), data.constData());
}

QByteArray word(quint32 value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

quint32 xpropWindow(const QString& xpropLine) {
    return xpropLine.section('#', 1).trimmed().toUInt(nullptr, 16);
}

// The frame around `window` once the window manager has minimised it and done showing it go: the
// client iconic, and the frame unmapped and holding the client whole again (the window manager
// shrinks the frame while it shows the window go). Nothing before.
std::optional<QRect> minimisedFrame(X11Connection& x, quint32 window) {
    xcb_connection_t* c = x.connection();
    const auto state = x.cardinals(window, x.atom("WM_STATE"), x.atom("WM_STATE"));
    const auto extents = x.cardinals(window, x.ewmh()->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t frame = tree ? tree->parent : xcb_window_t(XCB_NONE);
    free(tree);
    if (state.empty() || state[0] != XCB_ICCCM_WM_STATE_ICONIC || extents.size() != 4 || frame == XCB_NONE ||
        frame == x.root())
        return std::nullopt;
    xcb_get_window_attributes_reply_t* shown =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, frame), nullptr);
    xcb_get_geometry_reply_t* outer = xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr);
    xcb_get_geometry_reply_t* inner = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    std::optional<QRect> out;
    if (shown && outer && inner && shown->map_state == XCB_MAP_STATE_UNMAPPED &&
        outer->width == inner->width + extents[0] + extents[1] &&
        outer->height == inner->height + extents[2] + extents[3])
        out = QRect(outer->x, outer->y, outer->width, outer->height); // a child of the root
    free(shown);
    free(outer);
    free(inner);
    return out;
}

class X11Backend : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        session = std::make_unique<X11Session>();
        if (!session->started()) GTEST_SKIP() << "no Xvfb with openbox: " << session->error().toStdString();
        std::shared_ptr<X11Connection> conn = X11Connection::open(session->display());
        ASSERT_TRUE(conn);
        x = conn;
        screens = std::make_shared<X11Screens>(x);
        windows = std::make_shared<X11Windows>(x, screens,
                                               tovrika::platform::service<tovrika::platform::Scheduler>());
    }

    // Starts a client and waits until the window manager lists it.
    std::pair<QProcess*, quint32> client(const QString& title, int w, int h, const QString& rgb = "3366cc",
                                         bool dialog = false) {
        QProcess* p = session->startClient(title, w, h, rgb, dialog ? QStringList{"dialog"} : QStringList{});
        if (!p) return {nullptr, 0};
        const quint32 id = QString::fromLatin1(p->readLine()).trimmed().toUInt(nullptr, 16);
        X11Session::waitFor(
            [&] { return windows->window(id).has_value() && wmctrlWindow(*session, id).has_value(); });
        return {p, id};
    }

    std::optional<WindowInfo> listed(quint32 id, bool onScreenOnly = true) {
        for (const WindowInfo& w : windows->windowList(onScreenOnly))
            if (w.number == id) return w;
        return std::nullopt;
    }

    std::unique_ptr<X11Session> session;
    std::shared_ptr<X11Connection> x;
    std::shared_ptr<X11Screens> screens;
    std::shared_ptr<X11Windows> windows;
};

TEST_F(X11Backend, ListsClientWindowsWithOwnersTitlesAndFrames) {
    auto [pa, a] = client("First window", 300, 200);
    auto [pb, b] = client("Second window", 360, 240);
    ASSERT_TRUE(pa && pb);
    const auto list = windows->windowList(true);
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list[0].number, b) << "the newest window is in front";
    EXPECT_EQ(list[1].number, a);

    const auto wm = wmctrlList(*session);
    for (auto [proc, id] : {std::pair{pa, a}, std::pair{pb, b}}) {
        SCOPED_TRACE(id);
        const auto info = listed(id);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->ownerPid, proc->processId());
        EXPECT_EQ(info->ownerName, "TovrikaClient");
        EXPECT_EQ(info->layer, 0);
        EXPECT_TRUE(info->onScreen);
        const auto w = wmctrlWindow(*session, id);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->pid, info->ownerPid);
        EXPECT_EQ(w->title, info->name);
        EXPECT_EQ(xprop(*session, id, "_NET_WM_PID"),
                  QString("_NET_WM_PID(CARDINAL) = %1").arg(info->ownerPid));
        // The frame is the client plus the decorations the window manager reports.
        const QList<int> ext = numbers(xprop(*session, id, "_NET_FRAME_EXTENTS"));
        ASSERT_EQ(ext.size(), 4);
        EXPECT_EQ(info->bounds.width(), w->geometry.width() + ext[0] + ext[1]);
        EXPECT_EQ(info->bounds.height(), w->geometry.height() + ext[2] + ext[3]);
        EXPECT_EQ(info->bounds.topLeft().toPoint() + QPoint(ext[0], ext[2]), clientCorner(*session, id));
    }
    EXPECT_EQ(windows->windows(pa->processId()).size(), 1);
    EXPECT_EQ(windows->windows(pa->processId()).first().title, "First window");
    EXPECT_TRUE(windows->windows(pa->processId()).first().standard);

    auto [pd, d] = client("A dialog", 200, 100, "cccccc", true);
    ASSERT_TRUE(pd);
    EXPECT_TRUE(xprop(*session, d, "_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_DIALOG"));
    ASSERT_TRUE(windows->window(d));
    EXPECT_FALSE(windows->window(d)->standard);
}

TEST_F(X11Backend, MovesAndResizesFrames) {
    auto [p, id] = client("Mover", 300, 200);
    ASSERT_TRUE(p);
    ASSERT_TRUE(windows->setPosition(id, QPointF(400, 250)));
    ASSERT_TRUE(X11Session::waitFor([&] {
        return windows->window(id)->frame.topLeft() == QPointF(400, 250);
    })) << "frame at "
        << windows->window(id)->frame.x() << "," << windows->window(id)->frame.y();
    ASSERT_TRUE(windows->setSize(id, QSizeF(500, 420)));
    ASSERT_TRUE(X11Session::waitFor([&] { return windows->window(id)->frame.size() == QSizeF(500, 420); }));
    EXPECT_EQ(windows->window(id)->frame.topLeft(), QPointF(400, 250)) << "resizing keeps the corner";

    const QList<int> ext = numbers(xprop(*session, id, "_NET_FRAME_EXTENTS"));
    ASSERT_EQ(ext.size(), 4);
    const auto w = wmctrlWindow(*session, id);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->geometry.size(), QSize(500 - ext[0] - ext[1], 420 - ext[2] - ext[3]));
    EXPECT_EQ(clientCorner(*session, id), QPoint(400 + ext[0], 250 + ext[2]));
    EXPECT_FALSE(windows->setSize(id, QSizeF(1, 1))) << "smaller than the decorations";
}

TEST_F(X11Backend, FramesAreRootCoordinatesWhereverThePrimaryScreenIs) {
    // The primary monitor on the right half of the root: nothing shifts by its corner.
    xcb_connection_t* c = x->connection();
    std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    xcb_randr_monitor_info_t monitor{};
    monitor.name = x->atom("TOVRIKA-RIGHT");
    monitor.primary = 1;
    monitor.x = 640;
    monitor.width = 640;
    monitor.height = 800;
    monitor.width_in_millimeters = 170;
    monitor.height_in_millimeters = 210;
    xcb_generic_error_t* error = xcb_request_check(c, xcb_randr_set_monitor_checked(c, x->root(), &monitor));
    ASSERT_FALSE(error) << int(error->error_code);
    auto shifted = std::make_shared<X11Screens>(x);
    EXPECT_EQ(shifted->primary()->frame, QRectF(640, 0, 640, 800));
    X11Windows onShifted(x, shifted, service<Scheduler>());

    auto [p, id] = client("Left of the primary", 300, 200);
    ASSERT_TRUE(p);
    ASSERT_TRUE(onShifted.setPosition(id, QPointF(100, 150)));
    ASSERT_TRUE(X11Session::waitFor([&] {
        return onShifted.window(id)->frame.topLeft() == QPointF(100, 150);
    })) << "frame at "
        << onShifted.window(id)->frame.x() << "," << onShifted.window(id)->frame.y();
    const QList<int> ext = numbers(xprop(*session, id, "_NET_FRAME_EXTENTS"));
    ASSERT_EQ(ext.size(), 4);
    EXPECT_EQ(clientCorner(*session, id), QPoint(100 + ext[0], 150 + ext[2]));
    std::optional<WindowInfo> info;
    for (const WindowInfo& w : onShifted.windowList(true))
        if (w.number == id) info = w;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bounds.topLeft(), QPointF(100, 150));
    const auto hit = onShifted.windowAtPoint(QPointF(110, 160));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->number, id);
}

TEST_F(X11Backend, WindowManagerStatesAreReadAndAnnounced) {
    auto [p, id] = client("Stately", 300, 200);
    ASSERT_TRUE(p);
    int notices = 0;
    const ObserverToken token = windows->addWindowsObserver([&](WindowNumber n) { notices += n == id; });
    // A state that neither moves nor restacks the window is announced too.
    session->run("wmctrl", {"-i", "-r", QString::number(id), "-b", "add,demands_attention"});
    EXPECT_TRUE(X11Session::waitFor([&] { return notices > 0; }, 20));
    EXPECT_FALSE(windows->window(id)->maximized);

    session->run("wmctrl", {"-i", "-r", QString::number(id), "-b", "add,maximized_vert,maximized_horz"});
    EXPECT_TRUE(X11Session::waitFor([&] {
        return windows->window(id)->maximized &&
               windows->window(id)->frame == screens->screens().first().visibleFrame;
    })) << windows->window(id)->frame.x()
        << "," << windows->window(id)->frame.y() << " " << windows->window(id)->frame.width() << "x"
        << windows->window(id)->frame.height();
    session->run("wmctrl", {"-i", "-r", QString::number(id), "-b", "remove,maximized_horz"});
    EXPECT_TRUE(X11Session::waitFor([&] { return !windows->window(id)->maximized; }))
        << "maximized one way only is not maximized";
    windows->removeWindowsObserver(token);
}

TEST_F(X11Backend, MinimisesRestoresActivatesAndCloses) {
    auto [pa, a] = client("Alpha", 300, 200);
    auto [pb, b] = client("Beta", 300, 200);
    ASSERT_TRUE(pa && pb);
    ASSERT_TRUE(
        X11Session::waitFor([&] { return xpropWindow(rootProp(*session, "_NET_ACTIVE_WINDOW")) == b; }));

    ASSERT_TRUE(windows->setMinimized(b, true));
    ASSERT_TRUE(X11Session::waitFor([&] { return windows->window(b)->minimized; }));
    EXPECT_TRUE(xprop(*session, b, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"));
    EXPECT_TRUE(xprop(*session, b, "WM_STATE").contains("Iconic"));
    EXPECT_FALSE(listed(b)) << "not on screen";
    ASSERT_TRUE(listed(b, false));
    EXPECT_FALSE(listed(b, false)->onScreen);

    ASSERT_TRUE(windows->setMinimized(b, false));
    ASSERT_TRUE(X11Session::waitFor([&] { return !windows->window(b)->minimized; }));
    EXPECT_FALSE(xprop(*session, b, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"));
    ASSERT_TRUE(X11Session::waitFor(
        [&] { return windows->focusedWindow() && windows->focusedWindow()->number == b; }));

    ASSERT_TRUE(windows->raise(a));
    ASSERT_TRUE(X11Session::waitFor(
        [&] { return windows->focusedWindow() && windows->focusedWindow()->number == a; }));
    EXPECT_EQ(xpropWindow(rootProp(*session, "_NET_ACTIVE_WINDOW")), a);
    EXPECT_EQ(windows->windowList(true).first().number, a) << "raised to the front";
    const QRectF frame = windows->window(a)->frame;
    EXPECT_EQ(windows->windowAtPoint(frame.center())->number, a);

    ASSERT_TRUE(windows->close(a));
    ASSERT_TRUE(pa->waitForFinished(60000)) << "the client was asked to close";
    EXPECT_EQ(pa->exitCode(), 0);
    ASSERT_TRUE(X11Session::waitFor([&] { return !wmctrlWindow(*session, a); }));
    EXPECT_FALSE(windows->window(a));
    EXPECT_TRUE(windows->window(b));
}

// Each notice names the window as it was last seen, though the backend reads only the windows the
// events name: windows opened after the observer, one moved by another program and closed, one
// minimised, and one left alone.
TEST_F(X11Backend, ChangeNoticesNameTheWindowAsItWasLastSeen) {
    QList<std::pair<WindowElement, WindowChange>> notices;
    const ObserverToken token = windows->addWindowChangeObserver([&](const WindowElement& w, WindowChange c) {
        notices.append({w, c});
    });
    auto [pc, c] = client("Bystander", 300, 200);
    auto [pb, b] = client("Minimised", 300, 200);
    auto [pa, a] = client("Mover", 300, 200);
    ASSERT_TRUE(pa && pb && pc);
    auto until = [&](int count) {
        return X11Session::waitFor([&] {
            scheduler().advance(0); // the notices come from the loop
            return notices.size() >= count;
        });
    };
    // Where the window manager placed it, which can settle after the window is listed.
    const QRect minimised = session->frameGeometry(b);
    ASSERT_TRUE(X11Session::waitFor([&] {
        const auto seen = windows->window(b);
        return seen && seen->frame == QRectF(minimised);
    }));
    session->run("xdotool", {"windowminimize", QString::number(b)});
    ASSERT_TRUE(until(1));
    // Moved by another program, and not asked about since.
    const QPoint opened = clientCorner(*session, a);
    session->run("xdotool", {"windowmove", QString::number(a), "400", "300"});
    ASSERT_TRUE(X11Session::waitFor([&] { return clientCorner(*session, a) != opened; }));
    const QRect moved = session->frameGeometry(a);
    // Heard by the backend (the question reads the events waiting), then told by the loop.
    ASSERT_TRUE(X11Session::waitFor([&] { return windows->window(a)->frame == QRectF(moved); }));
    scheduler().advance(0);
    session->run("xdotool", {"windowclose", QString::number(a)});
    ASSERT_TRUE(until(2));
    ASSERT_EQ(notices.size(), 2);
    const struct {
        quint32 window;
        QProcess* owner;
        WindowChange change;
        QRect frame;
    } expected[] = {{b, pb, WindowChange::minimized, minimised}, {a, pa, WindowChange::closed, moved}};
    for (int i = 0; i < 2; ++i) {
        const auto& [w, change] = notices[i];
        EXPECT_EQ(w.number, expected[i].window);
        EXPECT_EQ(w.pid, expected[i].owner->processId());
        EXPECT_EQ(change, expected[i].change);
        EXPECT_EQ(w.frame, QRectF(expected[i].frame)) << i;
        EXPECT_GT(w.titleBarHeight, 0);
    }
    windows->removeWindowChangeObserver(token);
}

// A window minimised as soon as it shows, by another program or by itself. The backend may have
// read it before the window manager placed it and hear of the placement only along with the
// minimise, when the notices come after both as from a loop that was busy; or, told as they come,
// read it while the window manager shows it going. The notices name it where the window manager
// put it, with its title bar.
TEST_F(X11Backend, AWindowMinimisedAsItOpensIsNamedWhereTheWindowManagerPutIt) {
    std::shared_ptr<X11Connection> probe = X11Connection::open(session->display());
    ASSERT_TRUE(probe);
    QList<std::pair<WindowElement, WindowChange>> notices;
    const ObserverToken token = windows->addWindowChangeObserver([&](const WindowElement& w, WindowChange c) {
        notices.append({w, c});
    });
    const struct {
        const char* how;
        QStringList options;
        bool byTool;
        bool toldAsTheyCome;
    } cases[] = {
        {"minimised by another program", {}, true, false},
        {"iconified by itself", {"iconify"}, false, false},
        {"iconified by itself, told as they come", {"iconify"}, false, true},
    };
    for (const auto& c : cases) {
        auto until = [&](const std::function<bool()>& condition) {
            return X11Session::waitFor([&] {
                if (c.toldAsTheyCome) scheduler().advance(0);
                return condition();
            });
        };
        int minimisedNotices = 0;
        for (int round = 0; round < 16; ++round) {
            SCOPED_TRACE(testing::Message() << c.how << ", round " << round);
            notices.clear();
            QProcess* p =
                session->startClient(QString("Opened %1").arg(round), 300, 200, "3366cc", c.options);
            ASSERT_TRUE(p);
            const quint32 id = QString::fromLatin1(p->readLine()).trimmed().toUInt(nullptr, 16);
            // Read as soon as the window manager lists it.
            std::optional<WindowElement> first;
            ASSERT_TRUE(until([&] { return (first = windows->window(id)).has_value(); }));
            if (c.byTool) session->run("xdotool", {"windowminimize", QString::number(id)});
            std::optional<QRect> placed;
            ASSERT_TRUE(until([&] { return (placed = minimisedFrame(*probe, id)).has_value(); }));
            // Told by now, or as a busy loop comes round; then closed, so that every round ends on a
            // notice.
            ASSERT_TRUE(until([&] { return windows->window(id)->minimized; }));
            scheduler().advance(0);
            p->kill();
            ASSERT_TRUE(X11Session::waitFor([&] {
                scheduler().advance(0);
                return !notices.isEmpty() && notices.last().second == WindowChange::closed;
            }));
            // The next client's window may get the same number: this one is let go of first.
            ASSERT_TRUE(X11Session::waitFor([&] { return !windows->window(id).has_value(); }));
            // A window first read already minimised was never seen shown.
            QList<WindowChange> expected{WindowChange::closed};
            if (!first->minimized) expected.prepend(WindowChange::minimized);
            ASSERT_EQ(notices.size(), expected.size());
            for (int i = 0; i < notices.size(); ++i) {
                const auto& [w, change] = notices[i];
                EXPECT_EQ(change, expected[i]);
                EXPECT_EQ(w.number, id);
                EXPECT_EQ(w.frame, QRectF(*placed)) << i;
                EXPECT_GT(w.titleBarHeight, 0) << i;
            }
            minimisedNotices += expected.size() - 1;
        }
        // A client that iconifies itself may always be quicker than the backend's first look; only
        // the other program's minimise comes after it for sure.
        if (c.byTool) {
            EXPECT_GT(minimisedNotices, 0)
                << c.how << ": the backend never saw the window before it was minimised";
        }
    }
    windows->removeWindowChangeObserver(token);
}

TEST_F(X11Backend, APropertyChangeReadsOnlyThatPropertyAgain) {
    auto [p, id] = client("Before", 300, 200);
    ASSERT_TRUE(p);
    std::shared_ptr<X11Connection> other = X11Connection::open(session->display());
    ASSERT_TRUE(other);
    const xcb_atom_t utf8 = other->atom("UTF8_STRING");
    const struct {
        const char* what;
        const char* property;
        xcb_atom_t type;
        int format;
        QByteArray value;
        unsigned requests;
        std::function<bool(const ClientWindow&)> read;
    } cases[] = {
        {"title", "_NET_WM_NAME", utf8, 8, "Renamed", 2,
         [](const ClientWindow& w) { return w.title == "Renamed"; }},
        {"class", "WM_CLASS", XCB_ATOM_STRING, 8, QByteArray("inst\0Cls\0", 9), 1,
         [](const ClientWindow& w) { return w.wmClass == "Cls" && w.wmInstance == "inst"; }},
        {"owner", "_NET_WM_PID", XCB_ATOM_CARDINAL, 32, word(3999001), 1,
         [](const ClientWindow& w) { return w.pid == 3999001; }},
        {"leader", "WM_CLIENT_LEADER", XCB_ATOM_WINDOW, 32, word(id), 1,
         [id = id](const ClientWindow& w) { return w.leader == id; }},
        {"a property nothing here reads", "WM_ICON_NAME", XCB_ATOM_STRING, 8, "icon", 0,
         [](const ClientWindow& w) { return w.title == "Renamed"; }},
    };
    for (const auto& c : cases) {
        const ClientWindow before = *windows->model().window(id);
        setProperty(*other, id, c.property, c.type, c.format, c.value);
        fence(other->connection()); // the server has made the change and sent its notice
        const unsigned start = fence(x->connection());
        const ClientWindow after = *windows->model().window(id);
        EXPECT_EQ(fence(x->connection()) - start - 1, c.requests) << c.what;
        EXPECT_TRUE(c.read(after)) << c.what;
        // Everything else is as it was.
        EXPECT_EQ(after.frame, before.frame) << c.what;
        EXPECT_EQ(after.viewable, before.viewable) << c.what;
        EXPECT_EQ(after.standard, before.standard) << c.what;
    }
}

// The server hands a freed window id to the next window made, as a program that ends hands its
// ids to the next program to start. A window made under the id of one just destroyed, before the
// backend looked again, is another window: read whole, watched, and told apart from the one that
// closed.
TEST_F(X11Backend, AWindowUnderTheIdOfADestroyedOneIsAnotherWindow) {
    QList<std::pair<WindowElement, WindowChange>> closed;
    const ObserverToken token = windows->addWindowChangeObserver([&](const WindowElement& w, WindowChange c) {
        if (c == WindowChange::closed) closed.append({w, c});
    });
    std::shared_ptr<X11Connection> other = X11Connection::open(session->display());
    ASSERT_TRUE(other);
    xcb_connection_t* c = other->connection();
    const xcb_atom_t utf8 = other->atom("UTF8_STRING");
    const xcb_window_t id = xcb_generate_id(c);
    const auto make = [&](const QByteArray& title, const QByteArray& wmClass) {
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, other->root(), 0, 0, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, other->screen()->root_visual, 0, nullptr);
        setProperty(*other, id, "_NET_WM_NAME", utf8, 8, title);
        setProperty(*other, id, "WM_CLASS", XCB_ATOM_STRING, 8, wmClass);
        xcb_map_window(c, id);
        fence(c);
    };
    const auto seenAs = [&](const QString& title) {
        return X11Session::waitFor([&] {
            const auto w = windows->window(id);
            return w && w->title == title;
        });
    };
    make("First", QByteArray("first\0First\0", 12));
    ASSERT_TRUE(seenAs("First"));
    xcb_destroy_window(c, id);
    make("Second", QByteArray("second\0Second\0", 14));
    ASSERT_TRUE(X11Session::waitFor([&] {
        const auto w = wmctrlWindow(*session, id);
        return w && w->title == "Second";
    })) << "the window manager took the second window";
    ASSERT_TRUE(seenAs("Second"));
    EXPECT_EQ(windows->model().window(id)->wmClass, "Second");
    // Its own changes are heard.
    setProperty(*other, id, "_NET_WM_NAME", utf8, 8, "Renamed");
    fence(c);
    ASSERT_TRUE(seenAs("Renamed"));
    scheduler().advance(0);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0].first.title, "First");
    // And its own end is told.
    xcb_destroy_window(c, id);
    fence(c);
    ASSERT_TRUE(X11Session::waitFor([&] {
        x->dispatchPending();
        scheduler().advance(0);
        return closed.size() >= 2;
    }));
    EXPECT_EQ(closed[1].first.number, id);
    EXPECT_NE(closed[1].first.title, "First");
    windows->removeWindowChangeObserver(token);
}

// A window closed while the window manager still lists it, and another made under its id: once a
// slow window manager has dropped the first, or before the backend told the first closed, when the
// second may be gone as well. The first is told closed once; the second, read shown at first, is
// told minimised and closed as itself.
TEST_F(X11Backend, AWindowUnderTheIdOfAClosedOneIsToldOfAsItself) {
    QList<std::pair<WindowElement, WindowChange>> notices;
    const ObserverToken token = windows->addWindowChangeObserver([&](const WindowElement& w, WindowChange c) {
        notices.append({w, c});
    });
    std::shared_ptr<X11Connection> other = X11Connection::open(session->display());
    ASSERT_TRUE(other);
    xcb_connection_t* c = other->connection();
    const xcb_atom_t utf8 = other->atom("UTF8_STRING");
    const auto make = [&](xcb_window_t id, const QByteArray& title) {
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, other->root(), 0, 0, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, other->screen()->root_visual, 0, nullptr);
        setProperty(*other, id, "_NET_WM_NAME", utf8, 8, title);
        xcb_map_window(c, id);
        fence(c);
    };
    // Framed: the window manager put a title bar on it, after it dropped any window before it under
    // the id from its list.
    const auto seenShown = [&](xcb_window_t id, const QString& title) {
        return X11Session::waitFor([&] {
            const auto w = windows->window(id);
            return w && w->title == title && !w->minimized && w->titleBarHeight > 0;
        });
    };
    // The model reads a known window minimised only after the event that also names it for the
    // next look, which the turn of the queue then takes.
    const auto minimise = [&](xcb_window_t id) {
        EXPECT_TRUE(windows->setMinimized(id, true));
        const bool minimised = X11Session::waitFor([&] {
            const auto w = windows->window(id);
            return w && w->minimized;
        });
        scheduler().advance(0);
        return minimised;
    };
    const auto toldClosed = [&](qsizetype count) {
        return X11Session::waitFor([&] {
            x->dispatchPending();
            scheduler().advance(0);
            return std::count_if(notices.begin(), notices.end(),
                                 [](const auto& n) { return n.second == WindowChange::closed; }) >= count;
        });
    };
    const auto listedByTheWindowManager = [&](xcb_window_t id) {
        const auto list = other->cardinals(other->root(), other->ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW);
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    const auto described = [&] {
        QStringList out;
        for (const auto& [w, change] : notices)
            out << QString("%1 %2").arg(w.title, change == WindowChange::closed ? "closed" : "minimised");
        return out.join(", ").toStdString();
    };
    enum class Second { madeOnceFirstTold, madeBeforeFirstTold, goneBeforeFirstTold };
    using Notice = std::pair<QString, WindowChange>;
    const Notice firstMinimised{"First", WindowChange::minimized}, firstClosed{"First", WindowChange::closed},
        secondMinimised{"Second", WindowChange::minimized}, secondClosed{"Second", WindowChange::closed};
    const struct {
        const char* how;
        Second second;
        QList<Notice> expected;
    } cases[] = {
        {"made after the first was told closed",
         Second::madeOnceFirstTold,
         {firstMinimised, firstClosed, secondMinimised, secondClosed}},
        {"made and minimised before the first was told closed",
         Second::madeBeforeFirstTold,
         {firstMinimised, firstClosed, secondMinimised, secondClosed}},
        {"made and closed before the first was told closed",
         Second::goneBeforeFirstTold,
         {firstMinimised, firstClosed, secondClosed}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        notices.clear();
        const xcb_window_t id = xcb_generate_id(c);
        make(id, "First");
        ASSERT_TRUE(seenShown(id, "First"));
        ASSERT_TRUE(minimise(id));
        // Done showing it go, so the window manager is between requests when held.
        ASSERT_TRUE(X11Session::waitFor([&] { return minimisedFrame(*other, id).has_value(); }));
        if (k.second == Second::madeOnceFirstTold) {
            ASSERT_TRUE(session->holdWindowManager(true));
            xcb_destroy_window(c, id);
            fence(c);
            ASSERT_TRUE(toldClosed(1));
            ASSERT_TRUE(listedByTheWindowManager(id)) << "told closed only after the list dropped it";
            ASSERT_TRUE(session->holdWindowManager(false));
            ASSERT_TRUE(X11Session::waitFor([&] { return !windows->window(id).has_value(); }));
            make(id, "Second");
            ASSERT_TRUE(seenShown(id, "Second"));
        } else {
            xcb_destroy_window(c, id);
            make(id, "Second");
            ASSERT_TRUE(seenShown(id, "Second"));
            ASSERT_EQ(notices.size(), 1) << "nothing told before the queue turns";
        }
        if (k.second != Second::goneBeforeFirstTold) {
            ASSERT_TRUE(minimise(id));
        }
        xcb_destroy_window(c, id);
        // Its end, and the window manager's letting go of it, all heard before the queue turns: a
        // second window gone before the first is told closed.
        ASSERT_TRUE(X11Session::waitFor([&] { return !listedByTheWindowManager(id); }));
        fence(x->connection());
        x->dispatchPending();
        ASSERT_TRUE(toldClosed(2)) << described();
        ASSERT_TRUE(X11Session::waitFor([&] { return !windows->window(id).has_value(); }));
        ASSERT_EQ(notices.size(), k.expected.size()) << described();
        for (qsizetype i = 0; i < k.expected.size(); ++i) {
            EXPECT_EQ(notices[i].first.number, id) << i;
            EXPECT_EQ(notices[i].first.title, k.expected[i].first) << i;
            EXPECT_EQ(notices[i].second, k.expected[i].second) << i;
        }
    }
    windows->removeWindowChangeObserver(token);
}

TEST_F(X11Backend, ABurstOfChangesIsLookedAtOnce) {
    auto [p, id] = client("Burst", 300, 200);
    ASSERT_TRUE(p);
    const qint64 pid = p->processId();
    X11Workspace workspace(x, windows, service<Processes>(), services().find<Bundle>(),
                           services().find<ApplicationHost>());
    QList<std::pair<Workspace::Event, qint64>> events;
    workspace.addObserver([&](Workspace::Event e, const RunningApplication& app) {
        if (e == Workspace::Event::launched || e == Workspace::Event::terminated) events.append({e, app.pid});
    });
    std::shared_ptr<X11Connection> other = X11Connection::open(session->display());
    ASSERT_TRUE(other);
    // Three owners in a row, sent at once: only the last is still there when the loop comes round.
    for (quint32 owner : {3999001u, 3999002u, 3999003u})
        setProperty(*other, id, "_NET_WM_PID", XCB_ATOM_CARDINAL, 32, word(owner));
    fence(other->connection());
    const unsigned start = fence(x->connection());
    ASSERT_TRUE(X11Session::waitFor([&] {
        x->dispatchPending();
        return events.contains({Workspace::Event::launched, 3999003});
    }));
    EXPECT_EQ(fence(x->connection()) - start - 1, 1u) << "one read of the owner for the three notices";
    const QList<std::pair<Workspace::Event, qint64>> expected = {{Workspace::Event::launched, 3999003},
                                                                 {Workspace::Event::terminated, pid}};
    EXPECT_EQ(events, expected);
}

TEST_F(X11Backend, ImagesShowWhatIsOnScreen) {
    auto [p, id] = client("Red", 200, 150, "ff0000");
    ASSERT_TRUE(p);
    ASSERT_TRUE(windows->setPosition(id, QPointF(100, 100)));
    ASSERT_TRUE(
        X11Session::waitFor([&] { return windows->window(id)->frame.topLeft() == QPointF(100, 100); }));
    const QRectF frame = windows->window(id)->frame;
    const QList<int> ext = numbers(xprop(*session, id, "_NET_FRAME_EXTENTS"));
    ASSERT_EQ(ext.size(), 4);
    QImage window, area;
    bool gotWindow = false, gotArea = false;
    windows->windowImage(id, [&](const QImage& i) { window = i, gotWindow = true; });
    windows->screenImage(QRectF(100 + ext[0] + 10, 100 + ext[2] + 10, 20, 10),
                         [&](const QImage& i) { area = i, gotArea = true; });
    EXPECT_FALSE(gotWindow) << "delivered later";
    scheduler().advance(0);
    ASSERT_TRUE(gotWindow && gotArea);
    EXPECT_EQ(window.size(), frame.size().toSize());
    EXPECT_EQ(QColor(window.pixel(ext[0] + 50, ext[2] + 50)), QColor(255, 0, 0));
    ASSERT_EQ(area.size(), QSize(20, 10));
    EXPECT_EQ(QColor(area.pixel(5, 5)), QColor(255, 0, 0));
}

TEST_F(X11Backend, ScreensAndADockThatReservesItsStrip) {
    const auto primary = screens->primary();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->frame, QRectF(0, 0, 1280, 800));
    EXPECT_EQ(primary->visibleFrame, primary->frame);

    // Our own window made a dock along the bottom.
    xcb_connection_t* c = x->connection();
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x->root(), 0, 760, 1280, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x->screen()->root_visual, 0, nullptr);
    X11DockWindows docks(x);
    ASSERT_TRUE(docks.makeDock(w, DockWindows::Edge::bottom, QRect(0, 760, 1280, 40)));
    xcb_map_window(c, w);
    x->flush();
    ASSERT_TRUE(X11Session::waitFor([&] { return screens->primary()->visibleFrame != primary->frame; }));
    EXPECT_EQ(screens->primary()->visibleFrame, QRectF(0, 0, 1280, 760))
        << "the strip at the bottom is cut off";
    EXPECT_EQ(numbers(rootProp(*session, "_NET_WORKAREA")).mid(0, 4), (QList<int>{0, 0, 1280, 760}));
    EXPECT_TRUE(xprop(*session, w, "_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_DOCK"));
    EXPECT_EQ(numbers(xprop(*session, w, "_NET_WM_STRUT_PARTIAL")),
              (QList<int>{0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1279}));
    EXPECT_TRUE(xprop(*session, w, "WM_HINTS").contains("False")) << "takes no focus";

    auto [p, id] = client("Normal", 300, 200);
    ASSERT_TRUE(p);
    const auto list = windows->windowList(true);
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list.first().number, w) << "the dock stays in front";
    EXPECT_EQ(list.first().layer, int(dockLayer));
    EXPECT_TRUE(windows->windows(p->processId()).size() == 1);
}

// The bar is made a dock on our connection and mapped at once on the toolkit's: the window manager
// must find it a dock when the map arrives, or it frames it as an ordinary window.
TEST_F(X11Backend, ADockMappedAtOnceFromAnotherConnectionIsADock) {
    xcb_connection_t* other = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_atom_t type = x->atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = x->atom("_NET_WM_WINDOW_TYPE_DOCK");
    X11DockWindows docks(x);
    QList<xcb_window_t> made;
    int notYetDocks = 0;
    for (int i = 0; i < 40; ++i) {
        const xcb_window_t w = xcb_generate_id(other);
        xcb_create_window(other, XCB_COPY_FROM_PARENT, w, x->root(), 100 + 4 * i, 700, 400, 30, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, x->screen()->root_visual, 0, nullptr);
        free(
            xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); // made before we touch it
        ASSERT_TRUE(docks.makeDock(w, DockWindows::Edge::bottom, QRect(100 + 4 * i, 700, 400, 30)));
        // What the server answers the other connection now is what a map from it would meet.
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(other, xcb_get_property(other, 0, w, type, XCB_ATOM_ATOM, 0, 1), nullptr);
        const bool isDock = r && xcb_get_property_value_length(r) == 4 &&
                            *static_cast<xcb_atom_t*>(xcb_get_property_value(r)) == dock;
        free(r);
        if (!isDock) ++notYetDocks;
        xcb_map_window(other, w);
        xcb_flush(other);
        made << w;
    }
    EXPECT_EQ(notYetDocks, 0) << "of " << made.size();
    // And the window manager kept every one unframed in the dock layer.
    auto managed = [&] {
        int n = 0;
        for (const xcb_window_t w : made)
            if (listed(w)) ++n;
        return n == made.size();
    };
    ASSERT_TRUE(X11Session::waitFor(managed));
    for (int i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const auto info = listed(made[i]);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->layer, int(dockLayer));
        EXPECT_EQ(info->bounds.size(), QSizeF(400, 30)) << "no frame around it";
    }
    xcb_disconnect(other);
}

TEST_F(X11Backend, PointerMonitorSeesClicksInOtherPrograms) {
    X11GlobalPointer pointer(x, tovrika::platform::services().find<tovrika::platform::Scheduler>());
    ASSERT_TRUE(pointer.listening());
    QList<PointerEvent> seen;
    pointer.addMonitor([&](const PointerEvent& e) { seen << e; });
    // A device motion through XTest (a warp of the pointer is no device event, and raw events show none).
    xcb_connection_t* c = x->connection();
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x->root(), 300, 200, 0);
    x->flush();
    ASSERT_TRUE(X11Session::waitFor([&] {
        return !seen.isEmpty() && seen.last().location == QPointF(300, 200);
    })) << seen.size();
    EXPECT_EQ(seen.last().type, PointerEvent::Type::moved);
    EXPECT_EQ(pointer.cursorPosition(), QPointF(300, 200)) << "root coordinates";
    session->run("xdotool", {"mousemove", "40", "50"});
    EXPECT_EQ(pointer.cursorPosition(), QPointF(40, 50));
    seen.clear();
    session->run("xdotool",
                 {"keydown", "shift", "click", "--repeat", "2", "--delay", "50", "1", "keyup", "shift"});
    auto downs = [&] {
        QList<PointerEvent> out;
        for (const auto& e : seen)
            if (e.type == PointerEvent::Type::down) out << e;
        return out;
    };
    ASSERT_TRUE(X11Session::waitFor([&] { return downs().size() == 2; }));
    EXPECT_EQ(downs()[0].clickCount, 1);
    EXPECT_EQ(downs()[1].clickCount, 2);
    EXPECT_EQ(downs()[0].button, 0);
    EXPECT_EQ(downs()[0].location, QPointF(40, 50));
    EXPECT_EQ(downs()[0].modifierFlags, quint64(0x20000)) << "Shift";
    session->run("xdotool", {"click", "3"});
    ASSERT_TRUE(X11Session::waitFor([&] { return downs().size() == 3; }));
    EXPECT_EQ(downs()[2].button, 1) << "the right button";
    EXPECT_EQ(downs()[2].clickCount, 1);
}

TEST_F(X11Backend, WorkspaceListsWindowOwnersWithTheirDesktopEntries) {
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile entry(apps + "/org.example.TovrikaClient.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Test Client\nIcon=client-icon\nExec=client %f\n"
                "StartupWMClass=TovrikaClient\n");
    entry.close();

    auto [pa, a] = client("App one", 300, 200);
    ASSERT_TRUE(pa);
    X11Workspace workspace(x, windows, service<Processes>(), services().find<Bundle>(),
                           services().find<ApplicationHost>());
    QList<std::pair<Workspace::Event, qint64>> events;
    workspace.addObserver([&](Workspace::Event e, const RunningApplication& app) {
        events.append({e, app.pid});
    });
    auto app = [&](qint64 pid) -> std::optional<RunningApplication> {
        for (const auto& r : workspace.runningApplications())
            if (r.pid == pid) return r;
        return std::nullopt;
    };
    const auto one = app(pa->processId());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->bundleIdentifier, "org.example.TovrikaClient");
    EXPECT_EQ(one->name, "Test Client");
    EXPECT_EQ(one->iconName, "client-icon");
    EXPECT_EQ(one->desktopEntryPath, QFileInfo(entry).absoluteFilePath());
    EXPECT_TRUE(X11Session::waitFor([&] { return app(pa->processId())->active; }));

    auto [pb, b] = client("App two", 300, 200);
    ASSERT_TRUE(pb);
    // Kept: once the client has ended, its QProcess answers 0 for its number.
    const qint64 second = pb->processId();
    ASSERT_TRUE(X11Session::waitFor([&] {
        x->dispatchPending();
        return events.contains({Workspace::Event::launched, second});
    }));
    ASSERT_TRUE(
        X11Session::waitFor([&] { return workspace.frontmostApplication()->pid == pb->processId(); }));

    ASSERT_TRUE(workspace.hide(pb->processId()));
    ASSERT_TRUE(X11Session::waitFor([&] { return app(pb->processId())->hidden; }));
    EXPECT_TRUE(xprop(*session, b, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"));
    ASSERT_TRUE(workspace.unhide(pb->processId()));
    ASSERT_TRUE(X11Session::waitFor([&] { return !app(pb->processId())->hidden; }));
    ASSERT_TRUE(workspace.activate(pa->processId()));
    ASSERT_TRUE(
        X11Session::waitFor([&] { return xpropWindow(rootProp(*session, "_NET_ACTIVE_WINDOW")) == a; }));

    windows->close(b);
    ASSERT_TRUE(X11Session::waitFor([&] {
        x->dispatchPending();
        return events.contains({Workspace::Event::terminated, second});
    }));
    EXPECT_FALSE(app(second));

    // Terminating signals our own processes only, for real: a workspace over the system's processes.
    linux_backend::QtProcesses processes;
    X11Workspace signalling(x, windows, processes, services().find<Bundle>(),
                            services().find<ApplicationHost>());
    EXPECT_FALSE(signalling.terminate(1));
    ASSERT_TRUE(signalling.terminate(pa->processId()));
    ASSERT_TRUE(pa->waitForFinished(60000));
    EXPECT_EQ(pa->exitStatus(), QProcess::CrashExit) << "ended by the signal";
}

TEST_F(X11Backend, WindowsWithoutAProcessAreApplicationsByLeaderOrClass) {
    // Two programs of one class without a pid or a leader, and one with two windows and a leader.
    auto startIds = [&](const QStringList& options, int count) {
        QList<quint32> ids;
        QProcess* p = session->startClient("No pid", 300, 200, "3366cc", options);
        while (p && ids.size() < count) {
            if (!p->canReadLine() && !p->waitForReadyRead(60000)) break;
            ids << QString::fromLatin1(p->readLine()).trimmed().toUInt(nullptr, 16);
        }
        return std::make_pair(p, ids);
    };
    auto [p1, byClass1] = startIds({"nopid"}, 1);
    auto [p2, byClass2] = startIds({"nopid"}, 1);
    auto [p3, byLeader] = startIds({"nopid", "leader", "windows=2"}, 2);
    ASSERT_TRUE(p1 && p2 && p3);
    ASSERT_EQ(byLeader.size(), 2);
    const QList<quint32> all = byClass1 + byClass2 + byLeader;
    ASSERT_TRUE(X11Session::waitFor([&] {
        return std::all_of(all.begin(), all.end(),
                           [&](quint32 id) { return windows->window(id).has_value(); });
    }));
    X11Workspace workspace(x, windows, service<Processes>(), services().find<Bundle>(),
                           services().find<ApplicationHost>());
    auto owner = [&](quint32 id) { return windows->window(id)->pid; };
    const qint64 classGroup = owner(byClass1[0]), leaderGroup = owner(byLeader[0]);
    EXPECT_EQ(owner(byClass2[0]), classGroup) << "grouped by WM_CLASS";
    EXPECT_EQ(owner(byLeader[1]), leaderGroup) << "grouped by their client leader";
    EXPECT_NE(classGroup, leaderGroup) << "a leader comes before the class";
    for (qint64 group : {classGroup, leaderGroup}) {
        EXPECT_TRUE(DesktopModel::isWindowGroup(group));
        EXPECT_FALSE(pid_t(group) > 0 && pid_t(group) < (1 << 22)) << "cut to 32 bits it names no process";
    }

    // A window's type and state come in their own notices after the window itself.
    QList<RunningApplication> groups;
    ASSERT_TRUE(X11Session::waitFor([&] {
        groups.clear();
        for (const RunningApplication& a : workspace.runningApplications())
            if (a.pid == classGroup || a.pid == leaderGroup) groups << a;
        return groups.size() == 2;
    })) << "one application for each group, not "
        << groups.size();
    for (const RunningApplication& a : groups) {
        EXPECT_EQ(a.activationPolicy, ActivationPolicy::Regular);
        EXPECT_FALSE(a.name.isEmpty());
        EXPECT_TRUE(a.executablePath.isEmpty());
    }
    QList<quint32> leaderWindows;
    for (const WindowElement& w : windows->windows(leaderGroup))
        leaderWindows << quint32(w.number);
    std::sort(leaderWindows.begin(), leaderWindows.end());
    QList<quint32> expected = byLeader;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(leaderWindows, expected);

    ASSERT_TRUE(workspace.activate(classGroup));
    ASSERT_TRUE(X11Session::waitFor([&] {
        const quint32 active = xpropWindow(rootProp(*session, "_NET_ACTIVE_WINDOW"));
        return active == byClass1[0] || active == byClass2[0];
    }));
    // With no process to signal, quitting asks the group's windows to close.
    services().install<Processes>(std::make_shared<linux_backend::QtProcesses>());
    ASSERT_TRUE(workspace.terminate(leaderGroup));
    ASSERT_TRUE(p3->waitForFinished(60000));
    EXPECT_EQ(p3->exitStatus(), QProcess::NormalExit);
    ASSERT_TRUE(X11Session::waitFor([&] {
        for (const RunningApplication& a : workspace.runningApplications())
            if (a.pid == leaderGroup) return false;
        return true;
    }));
    EXPECT_EQ(p1->state(), QProcess::Running);
}

TEST_F(X11Backend, ThisProgramIsAnApplicationOnlyWhileItShowsAWindow) {
    // The test client stands for this program: its pid is the one the process service answers.
    auto [own, ownWindow] = client("Own window", 300, 200);
    ASSERT_TRUE(own);
    const qint64 ownPid = own->processId();
    world.processes->pid = ownPid;
    world.bundle->set("/opt/Own.app", std::nullopt);
    world.application->setActivationPolicy(ActivationPolicy::Regular);
    X11Workspace workspace(x, windows, service<Processes>(), services().find<Bundle>(),
                           services().find<ApplicationHost>());
    auto policy = [&] {
        for (const RunningApplication& a : workspace.runningApplications())
            if (a.pid == ownPid) return std::optional(a.activationPolicy);
        return std::optional<ActivationPolicy>();
    };
    EXPECT_EQ(policy(), ActivationPolicy::Regular);
    // No window event comes with a change of policy; the next answer has it all the same.
    world.application->setActivationPolicy(ActivationPolicy::Accessory);
    EXPECT_EQ(policy(), ActivationPolicy::Accessory);
    world.application->setActivationPolicy(ActivationPolicy::Regular);
    EXPECT_EQ(policy(), ActivationPolicy::Regular);

    // Without a window of its own (show desktop holds the regular policy) it is no application.
    windows->close(ownWindow);
    ASSERT_TRUE(own->waitForFinished(60000));
    ASSERT_TRUE(X11Session::waitFor([&] { return !windows->window(ownWindow).has_value(); }));
    EXPECT_EQ(policy(), ActivationPolicy::Accessory) << "listed, as the tray needs it, but not regular";
}

} // namespace

TEST(X11Install, PicksX11OnlyWithAnEwmhWindowManager) {
    X11Session bare(false);
    if (!bare.started()) GTEST_SKIP() << bare.error().toStdString();
    tovrika::platform::sim::SimWorld world;
    world.install();
    EXPECT_FALSE(installWindowSystemServices(bare.display()));
    EXPECT_TRUE(world.log->lines().last().contains("window system: not supported"))
        << world.log->lines().last().toStdString();
    EXPECT_FALSE(dynamic_cast<X11Screens*>(&service<Screens>()));

    X11Session managed;
    ASSERT_TRUE(managed.started()) << managed.error().toStdString();
    world.install();
    EXPECT_TRUE(installWindowSystemServices(managed.display()));
    EXPECT_TRUE(world.log->lines().last().contains("window system: X11 (window manager \"Openbox\")"))
        << world.log->lines().last().toStdString();
    EXPECT_TRUE(dynamic_cast<X11Screens*>(&service<Screens>()));
    EXPECT_TRUE(dynamic_cast<X11Workspace*>(&service<Workspace>()));
    services().clear();
}

// Our handlers hear of an event that xcb read along with a reply on the loop's next turn, also when
// that turn only looks for work and does not sleep: a busy loop does not leave it waiting behind the
// later events that wake the socket.
TEST(X11ConnectionEvents, AnEventReadAlongWithAReplyIsHandledOnTheLoopsNextTurn) {
    X11Session bare(false);
    if (!bare.started()) GTEST_SKIP() << bare.error().toStdString();
    auto x = X11Connection::open(bare.display());
    auto other = X11Connection::open(bare.display());
    ASSERT_TRUE(x && other);
    const xcb_atom_t marker = x->atom("TOVRIKA_TEST_MARKER");
    int heard = 0;
    x->addEventHandler([&](const xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(e)->atom == marker)
            ++heard;
    });
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const uint32_t value = uint32_t(round);
        xcb_change_property(other->connection(), XCB_PROP_MODE_REPLACE, other->root(), marker,
                            XCB_ATOM_CARDINAL, 32, 1, &value);
        // Handled by the server once this answers, so its notice to `x` comes before x's next reply.
        ASSERT_EQ(other->cardinals(other->root(), marker, XCB_ATOM_CARDINAL), std::vector<uint32_t>{value});
        ASSERT_EQ(x->cardinals(x->root(), marker, XCB_ATOM_CARDINAL), std::vector<uint32_t>{value});
        ASSERT_EQ(heard, round - 1) << "handled before the loop turned";
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        EXPECT_EQ(heard, round);
    }
}
