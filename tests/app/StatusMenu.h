#pragma once
// Picks an entry of a running copy's status menu as a user does: a click on its status item opens
// the menu on the X display, and keys pick the entry. The click comes over the session bus as a
// StatusNotifierItem host sends it, or, in an XEmbed tray, from the pointer on the icon. The menus
// of both editions end with Restart and Quit.
//
// The keys go only once the menu has the keyboard. A popup menu is mapped first and grabs the
// keyboard after; a key that comes in between goes to whatever window had the focus. A user
// never sees that moment, since the menu is drawn only after its grab, but a program that reacts
// to the map can. The grab shows on the display as the focus leaving its window for the grab.
#include "platform/x11/X11Connection.h"

#include <xcb/xtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace tovrika::test {

// Watches one copy's windows on the display from before the click: the first window of the copy
// that maps on the root, unmanaged and not a tool window (the menu; the layout's heads-up window
// is a tool window), and whether a keyboard grab began after that map and still holds.
class StatusMenuWatch {
public:
    StatusMenuWatch(const QString& display, qint64 pid) : pid_(pid) {
        x_ = platform::x11::X11Connection::open(display);
        if (!x_) return;
        const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE |
                                  XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x_->connection(), x_->root(), XCB_CW_EVENT_MASK, &rootMask);
        watchFocus();
        handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
    }
    ~StatusMenuWatch() {
        if (x_) x_->removeEventHandler(handler_);
    }
    bool connected() const { return x_ != nullptr; }
    quint32 menu() const { return menu_; }
    bool hasKeyboard() const { return menu_ && grabbed_ && !closed_; }
    bool closed() const { return closed_; }

    // Taps each key (a press and its release in one request batch), as XTest posts them. A tap
    // whose release comes late would have the server repeat the key, and a repeated Up picks the
    // entry above the one meant, so the two never leave apart.
    bool tap(const std::vector<xcb_keysym_t>& keysyms) {
        xcb_connection_t* c = x_->connection();
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
        if (!map) return false;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int perCode = map->keysyms_per_keycode;
        std::vector<xcb_keycode_t> codes;
        for (xcb_keysym_t wanted : keysyms)
            for (int i = 0; i < count * perCode; ++i)
                if (syms[i] == wanted) {
                    codes.push_back(xcb_keycode_t(setup->min_keycode + i / perCode));
                    break;
                }
        free(map);
        if (codes.size() != keysyms.size()) return false;
        for (xcb_keycode_t code : codes) {
            xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        x_->flush();
        return true;
    }

    // Turns the event loop until the condition holds, the copy's menu closes or the time runs out.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
        if (condition()) return true;
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        changed_ = [&] {
            if (condition() || closed_) loop.quit();
        };
        timeout.start(timeoutMs);
        loop.exec();
        changed_ = nullptr;
        return condition();
    }

private:
    // Focus events go to the window that has the focus, or to the root when none or the pointer's
    // window has it; a grab starting or ending sends them too, with its own mode.
    void watchFocus() {
        auto* reply =
            xcb_get_input_focus_reply(x_->connection(), xcb_get_input_focus(x_->connection()), nullptr);
        const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_NONE);
        free(reply);
        if (focus != XCB_NONE && focus != XCB_INPUT_FOCUS_POINTER_ROOT && focus != x_->root()) {
            const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
            xcb_change_window_attributes(x_->connection(), focus, XCB_CW_EVENT_MASK, &mask);
        }
        x_->flush();
    }

    bool isMenuOfCopy(xcb_window_t window) {
        const std::vector<uint32_t> pid = x_->cardinals(window, x_->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (pid.empty() || pid.front() != uint32_t(pid_)) return false;
        const xcb_atom_t utility = x_->atom("_NET_WM_WINDOW_TYPE_UTILITY");
        for (uint32_t type : x_->cardinals(window, x_->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM))
            if (type == utility) return false;
        return true;
    }

    void handle(const xcb_generic_event_t* e) {
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (!menu_ && map->event == x_->root() && map->override_redirect && isMenuOfCopy(map->window)) {
                menu_ = map->window;
                grabbed_ = false; // its grab comes after its map
            }
            break;
        }
        case XCB_UNMAP_NOTIFY:
            if (menu_ && reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window == menu_)
                closed_ = true;
            break;
        case XCB_DESTROY_NOTIFY:
            if (menu_ && reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window == menu_)
                closed_ = true;
            break;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto mode = reinterpret_cast<const xcb_focus_in_event_t*>(e)->mode;
            if (mode == XCB_NOTIFY_MODE_GRAB)
                grabbed_ = menu_ != 0;
            else if (mode == XCB_NOTIFY_MODE_UNGRAB)
                grabbed_ = false;
            else
                watchFocus(); // the focus moved: follow it
            break;
        }
        default:
            return;
        }
        if (changed_) changed_();
    }

    qint64 pid_;
    std::unique_ptr<platform::x11::X11Connection> x_;
    int handler_ = 0;
    quint32 menu_ = 0;
    bool grabbed_ = false;
    bool closed_ = false;
    std::function<void()> changed_;
};

struct StatusMenu {
    static constexpr int quit = 1; // keys Up from the menu's end
    static constexpr int restart = 2;

    QString busAddress; // empty: the icon sits in an XEmbed tray and the pointer clicks it
    QString display;
    QString iconTitle = "Tovrika"; // the icon window's title, for the pointer

    // Picks the entry `upFromEnd` entries above the end of the menu of copy `pid`; an empty
    // answer when it was picked, else what went wrong.
    QString choose(qint64 pid, int upFromEnd, int timeoutMs = 90000) const {
        std::function<void()> click;
        if (const QString failed = clickFor(pid, click); !failed.isEmpty()) return failed;
        StatusMenuWatch watch(display, pid);
        if (!watch.connected()) return "no connection to display " + display;
        click();
        if (!watch.waitFor([&] { return watch.hasKeyboard(); }, timeoutMs)) {
            if (!watch.menu()) return "the status menu did not open";
            return watch.closed() ? "the status menu closed before it had the keyboard"
                                  : "the status menu opened but never took the keyboard";
        }
        std::vector<xcb_keysym_t> keys(size_t(upFromEnd), 0xff52 /* Up */);
        keys.push_back(0xff0d /* Return */);
        if (!watch.tap(keys)) return "no key code for Up or Return on display " + display;
        // Return on an entry closes the menu; one that stays open never had the keys.
        if (!watch.waitFor([&] { return watch.closed(); }, timeoutMs)) return "the status menu stayed open";
        return {};
    }

    // How to click the copy's status item, or what is missing.
    QString clickFor(qint64 pid, std::function<void()>& click) const {
        if (busAddress.isEmpty()) {
            const QString icon = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name",
                                          "^" + iconTitle + "$"})
                                     .section('\n', 0, 0);
            if (icon.isEmpty()) return QString("no tray icon of %1").arg(pid);
            click = [this, icon] { xdotool({"mousemove", "--window", icon, "8", "8", "click", "1"}); };
            return {};
        }
        // A connection of its own for this call: a name that outlived its bus would answer nothing.
        const QString name = "status-menu-click";
        QDBusConnection::disconnectFromBus(name);
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
        // The item lives on one of the copy's connections; the others answer with an error.
        QList<QDBusMessage> clicks;
        for (const QString& peer : bus.interface()->registeredServiceNames().value()) {
            if (!peer.startsWith(':') || bus.interface()->servicePid(peer).value() != uint(pid)) continue;
            QDBusMessage call = QDBusMessage::createMethodCall(peer, "/StatusNotifierItem",
                                                               "org.kde.StatusNotifierItem", "Activate");
            call << 0 << 0;
            clicks << call;
        }
        if (clicks.isEmpty()) return QString("no connection of %1 on the bus").arg(pid);
        click = [bus, clicks]() mutable {
            for (const QDBusMessage& call : clicks)
                bus.asyncCall(call);
        };
        return {};
    }

    QString xdotool(const QStringList& arguments) const { return run("xdotool", arguments); }

    QString run(const QString& program, const QStringList& arguments) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.remove("XAUTHORITY");
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(60000);
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
};

} // namespace tovrika::test
