#pragma once
// The window-system services on an X11 display with an EWMH window manager.
#include "platform/Accessibility.h"
#include "platform/DockWindows.h"
#include "platform/GlobalPointer.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/x11/X11Connection.h"

#include <map>
#include <memory>
#include <set>

namespace tovrika::platform::x11 {

// Layers of the window list, by window type and state.
enum Layer : int { desktopLayer = -1000, normalLayer = 0, floatingLayer = 3, dockLayer = 20 };

// What we read of one managed client window.
struct ClientWindow {
    xcb_window_t id = 0;
    qint64 pid = 0;
    QString title;
    QString wmClass;    // the class part of WM_CLASS
    QString wmInstance; // the instance part
    QRect frame;        // root coordinates, including the decorations
    QRect client;       // root coordinates, without them
    bool viewable = false;
    bool minimized = false;
    bool fullScreen = false;
    bool above = false;
    bool skipTaskbar = false;
    bool transient = false;
    xcb_atom_t type = XCB_ATOM_NONE;
    int layer = normalLayer;
    bool standard = true;
};

class X11Screens : public Screens {
public:
    explicit X11Screens(std::shared_ptr<X11Connection> x);
    ~X11Screens() override;
    QList<Screen> screens() const override;
    CoordinateSpace coordinateSpace() const override;
    ObserverToken addObserver(Handler handler) override;
    void removeObserver(ObserverToken token) override { observers_.erase(token); }

private:
    // Monitors in root coordinates, primary first.
    QList<QPair<QString, QRect>> monitors() const;
    QRect workArea() const;
    std::shared_ptr<X11Connection> x_;
    int handler_ = 0;
    mutable std::optional<QList<QPair<QString, QRect>>> monitors_;
    std::map<ObserverToken, Handler> observers_;
    ObserverToken next_ = 1;
};

class X11Windows : public WindowServer, public Accessibility {
public:
    X11Windows(std::shared_ptr<X11Connection> x, std::shared_ptr<Screens> screens);

    // Managed client windows, front to back, read in one batch of requests.
    std::vector<ClientWindow> snapshot() const;

    QList<WindowInfo> windowList(bool onScreenOnly) const override;
    void windowImage(WindowNumber number, ImageHandler done) override;
    void screenImage(const QRectF& rect, ImageHandler done) override;

    QList<WindowElement> windows(qint64 pid) const override;
    std::optional<WindowElement> window(WindowNumber number) const override;
    bool setPosition(WindowNumber number, const QPointF& topLeft) override;
    bool setSize(WindowNumber number, const QSizeF& size) override;
    bool raise(WindowNumber number) override;
    bool setMinimized(WindowNumber number, bool minimized) override;
    bool close(WindowNumber number) override;
    std::optional<WindowElement> windowAtPoint(const QPointF& topLeft) const override;
    std::optional<WindowElement> focusedWindow() const override;
    // Not known without an accessibility bus.
    std::optional<bool> focusedElementIsEditable() const override { return std::nullopt; }

    xcb_window_t activeWindow() const;
    WindowElement element(const ClientWindow& w, const CoordinateSpace& space) const;

private:
    std::optional<ClientWindow> client(WindowNumber number) const;
    void fetchImage(xcb_drawable_t drawable, QRect rect, ImageHandler done);
    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<Screens> screens_;
};

// XInput2 raw events of every pointer device: seen whichever program gets them.
class X11GlobalPointer : public GlobalPointer {
public:
    X11GlobalPointer(std::shared_ptr<X11Connection> x, std::shared_ptr<Screens> screens);
    ~X11GlobalPointer() override;
    ObserverToken addMonitor(Handler handler) override;
    void removeMonitor(ObserverToken token) override { monitors_.erase(token); }
    QPointF cursorPosition() const override;
    double doubleClickInterval() const override;
    quint64 modifierFlags() const override;
    bool listening() const { return opcode_ != 0; }

private:
    void onEvent(const xcb_generic_event_t* e);
    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<Screens> screens_;
    uint8_t opcode_ = 0;
    int handler_ = 0;
    std::map<ObserverToken, Handler> monitors_;
    ObserverToken next_ = 1;
    ClickCounter clicks_;
    int lastCount_ = 0;
    std::map<uint32_t, quint64> modifierKeys_; // key code -> flag bit
    std::set<uint32_t> heldModifiers_;
};

class X11DockWindows : public DockWindows {
public:
    explicit X11DockWindows(std::shared_ptr<X11Connection> x) : x_(std::move(x)) {}
    bool makeDock(quint64 window, Edge edge, const QRect& strip) override;

private:
    std::shared_ptr<X11Connection> x_;
};

// Running applications: our own bundles plus every process that owns a managed window, matched to
// its desktop entry. Launch, termination and activation are noticed from the root window's client
// list and active window.
class X11Workspace : public linux_backend::LinuxWorkspace {
public:
    X11Workspace(std::shared_ptr<X11Connection> x, std::shared_ptr<X11Windows> windows);
    ~X11Workspace() override;
    QList<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(qint64 pid) override;
    bool hide(qint64 pid) override;
    bool unhide(qint64 pid) override;

    // Compares the applications with the last look and posts what changed.
    void refresh();

private:
    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<X11Windows> windows_;
    QList<linux_backend::DesktopEntry>
        entries_; // read once: installing an application needs a restart to show
    int handler_ = 0;
    QList<RunningApplication> last_;
};

} // namespace tovrika::platform::x11
