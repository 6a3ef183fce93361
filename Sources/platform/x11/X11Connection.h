#pragma once
// Our own connection to the X server, apart from Qt's: the window-system backends read other
// programs' windows through it, and its events are dispatched on the Qt event loop.
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

class QSocketNotifier;

namespace tovrika::platform::x11 {

class X11Connection : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const xcb_generic_event_t* event)>;

    // Connects to `display` (DISPLAY when empty); null when no X server answers.
    static std::unique_ptr<X11Connection> open(const QString& display = {});
    // True when the display runs a window manager that announces itself by EWMH.
    static bool hasEwmhWindowManager(const QString& display = {});
    ~X11Connection() override;

    xcb_connection_t* connection() const { return c_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    xcb_window_t root() const { return screen_->root; }
    xcb_screen_t* screen() const { return screen_; }
    int screenNumber() const { return screenNumber_; }
    xcb_atom_t atom(const char* name);
    // The window manager's name from its check window, empty when there is none.
    QString windowManagerName();
    QRect rootRect() const { return QRect(0, 0, screen_->width_in_pixels, screen_->height_in_pixels); }

    // Every event read from the connection goes to every handler.
    int addEventHandler(EventHandler handler);
    void removeEventHandler(int id) { handlers_.erase(id); }
    // Reads and dispatches what the server has sent.
    void dispatchPending();
    // Dispatches only what xcb has already read.
    void dispatchQueued();
    void flush() { xcb_flush(c_); }
    // Grabs the server (on) or lets it go once every holder has (off): nested holds end with the
    // outermost.
    void holdServer(bool on) {
        if (on ? serverHolds_++ == 0 : --serverHolds_ == 0) {
            if (on)
                xcb_grab_server(c_);
            else
                xcb_ungrab_server(c_);
        }
    }

    // Property helpers (synchronous; batch with the raw xcb calls where speed matters).
    std::vector<uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

private:
    X11Connection() = default;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    QSocketNotifier* notifier_ = nullptr;
    std::map<int, EventHandler> handlers_;
    std::map<QByteArray, xcb_atom_t> atoms_;
    int nextHandler_ = 1;
    bool dispatching_ = false;
    int serverHolds_ = 0;
};

} // namespace tovrika::platform::x11
