// The launcher on a real X server with openbox: it opens with the keyboard, a typed search finds a
// test application's desktop entry and Return starts it.
#include "X11Session.h"
#include "platform/x11/X11Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace tovrika::test {
namespace {

struct HostView {
    bool open = false;
    bool active = false;
    QRect frame;
    QStringList rows;
};

HostView parse(const QString& out) {
    HostView v;
    const QStringList blocks = out.split("\n--\n", Qt::SkipEmptyParts);
    if (blocks.isEmpty()) return v;
    for (const QString& line : blocks.last().split('\n')) {
        if (line.startsWith("open: ")) v.open = line.mid(6) == "1";
        if (line.startsWith("active: ")) v.active = line.mid(8) == "1";
        if (line.startsWith("rows: ")) v.rows = line.mid(6).split('|', Qt::SkipEmptyParts);
        if (line.startsWith("frame: ")) {
            const QStringList f = line.mid(7).split(' ');
            if (f.size() == 4) v.frame = QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
        }
    }
    return v;
}

// Where windows are on the display at the moment they are mapped on the root, from the server's own
// events in their order: a window that shows first and is moved after is seen where it showed,
// whatever the program's own copy of its position says later. A framed window counts by its
// frame, with its place inside it.
class MappedPlaces {
public:
    explicit MappedPlaces(const QString& display) : x_(platform::x11::X11Connection::open(display)) {
        if (!x_) return;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                              XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x_->connection(), x_->root(), XCB_CW_EVENT_MASK, &mask);
        x_->flush();
        handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
    }
    ~MappedPlaces() {
        if (x_) x_->removeEventHandler(handler_);
    }
    bool connected() const { return x_ != nullptr; }

    // The place of the first window of process `pid` that was mapped, in root coordinates.
    std::optional<QRect> firstOf(qint64 pid) {
        for (const Mapped& m : mapped_) {
            const auto client = clients_.find(m.window);
            const xcb_window_t window = client == clients_.end() ? m.window : client->second.window;
            const auto owner = x_->cardinals(window, x_->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            if (owner.empty() || owner.front() != uint32_t(pid)) continue;
            if (client == clients_.end()) return m.place;
            const QRect& inner = places_[window];
            return QRect(m.place.topLeft() + client->second.offset, inner.size());
        }
        return std::nullopt;
    }

private:
    struct Mapped {
        xcb_window_t window;
        QRect place;
    };
    struct Client {
        xcb_window_t window;
        QPoint offset; // in its frame
    };

    void handle(const xcb_generic_event_t* e) {
        switch (e->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* c = reinterpret_cast<const xcb_create_notify_event_t*>(e);
            places_[c->window] = QRect(c->x, c->y, c->width, c->height);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            if (c->event == x_->root()) places_[c->window] = QRect(c->x, c->y, c->width, c->height);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
            if (r->event == x_->root() && r->parent != x_->root())
                clients_[r->parent] = {r->window, QPoint(r->x, r->y)};
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (m->event == x_->root()) mapped_.push_back({m->window, places_[m->window]});
            break;
        }
        default:
            break;
        }
    }

    std::unique_ptr<platform::x11::X11Connection> x_;
    int handler_ = 0;
    std::map<xcb_window_t, QRect> places_;   // windows on the root, as last configured
    std::map<xcb_window_t, Client> clients_; // frames and the windows they hold
    std::vector<Mapped> mapped_;
};

bool writeFile(const QString& path, const QByteArray& text, bool executable = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return true;
}

TEST(LauncherX11, TypedSearchFindsADesktopEntryAndReturnStartsIt) {
    X11Session session(true, "1280x800");
    ASSERT_TRUE(session.started()) << session.error().toStdString();

    // A private applications folder holding one entry whose program notes its pid and waits.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath("probe.pid");
    const QString probe = dir.filePath("probe.sh");
    ASSERT_TRUE(writeFile(probe, ("#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 60\n").toUtf8(), true));
    QDir().mkpath(dir.filePath("data/applications"));
    QDir().mkpath(dir.filePath("empty"));
    QDir().mkpath(dir.filePath("home"));
    ASSERT_TRUE(
        writeFile(dir.filePath("data/applications/tovrika-launch-probe.desktop"),
                  ("[Desktop Entry]\nType=Application\nName=Launch Probe\nExec=" + probe + "\n").toUtf8()));
    ASSERT_TRUE(writeFile(dir.filePath("data/applications/tovrika-other.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Probe Viewer\nExec=/bin/false\n"));

    MappedPlaces places(session.display());
    ASSERT_TRUE(places.connected());
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", session.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_DATA_DIRS", dir.filePath("empty"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(TOVRIKA_LAUNCHER_HOST, {});
    ASSERT_TRUE(host.waitForStarted(60000)) << host.errorString().toStdString();
    QString out;
    HostView view;
    auto waitView = [&](const std::function<bool(const HostView&)>& ok, double seconds = 60) {
        return X11Session::waitFor(
            [&] {
                out += QString::fromUtf8(host.readAllStandardOutput());
                view = parse(out);
                return ok(view);
            },
            seconds);
    };
    auto diagnostics = [&] {
        return (out + QString::fromUtf8(host.readAllStandardError()) + session.windowManagerLog())
            .toStdString();
    };

    ASSERT_TRUE(waitView([](const HostView& v) { return v.open && v.active; })) << diagnostics();
    // Centred on the 1280x800 screen, its lower edge 12% of the height above the middle, from the
    // moment it shows. The program's own copy of its position can lag behind the window manager
    // while it frames the window, so the place is the one the display had when it mapped it.
    std::optional<QRect> shown;
    ASSERT_TRUE(X11Session::waitFor([&] { return (shown = places.firstOf(host.processId())).has_value(); }))
        << "the launcher was never mapped\n"
        << diagnostics();
    EXPECT_EQ(*shown, QRect(320, 248, 640, 56));

    session.run("xdotool", {"type", "--delay", "40", "probe"});
    ASSERT_TRUE(waitView([](const HostView& v) { return v.rows.size() == 2; })) << diagnostics();
    EXPECT_EQ(view.rows, (QStringList{"Probe Viewer", "Launch Probe"}))
        << "the name that begins with the text comes first";
    EXPECT_EQ(view.frame, QRect(320, 248, 640, 2 * 46 + 68)) << "the top edge stays";

    session.run("xdotool", {"key", "Down"});
    session.run("xdotool", {"key", "Return"});
    ASSERT_TRUE(waitView([](const HostView& v) { return !v.open; })) << diagnostics();
    ASSERT_TRUE(X11Session::waitFor([&] { return QFile::exists(pidFile); }, 60)) << "the probe never started";
    QFile f(pidFile);
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            f.open(QIODevice::ReadOnly);
            const bool full = f.size() > 0;
            f.close();
            return full;
        },
        60));
    f.open(QIODevice::ReadOnly);
    const qint64 pid = f.readAll().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QFile::exists(QString("/proc/%1").arg(pid))) << "the launched program is running";
    ::kill(pid_t(pid), SIGTERM);

    host.terminate();
    host.waitForFinished(60000);
}

} // namespace
} // namespace tovrika::test
