#pragma once
// The window-system services on an X11 display with an EWMH window manager.
#include "platform/Accessibility.h"
#include "platform/ApplicationHost.h"
#include "platform/DockWindows.h"
#include "platform/GlobalPointer.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/x11/DesktopModel.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PointerTaps.h"
#include "platform/x11/X11WindowContents.h"

#include <QHash>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace tovrika::platform::x11 {

class X11Screens : public Screens {
public:
    explicit X11Screens(std::shared_ptr<X11Connection> x);
    ~X11Screens() override;
    QList<Screen> screens() const override;
    ObserverToken addObserver(Handler handler) override;
    void removeObserver(ObserverToken token) override { observers_.erase(token); }

private:
    // Monitors in root coordinates, primary first.
    QList<QPair<QString, QRect>> monitors() const;
    QRect workArea() const;
    QRect readWorkArea() const;
    std::shared_ptr<X11Connection> x_;
    int handler_ = 0;
    mutable std::optional<QList<QPair<QString, QRect>>> monitors_;
    mutable std::optional<QRect> workArea_;
    std::map<ObserverToken, Handler> observers_;
    ObserverToken next_ = 1;
};

// The client windows come from the desktop model, which the window manager's events keep current:
// a question reads the server only for what changed since the last one.
class X11Windows : public WindowServer, public Accessibility {
public:
    X11Windows(std::shared_ptr<X11Connection> x, std::shared_ptr<Screens> screens, Scheduler& scheduler);
    ~X11Windows() override;

    // Managed client windows, front to back.
    std::vector<ClientWindow> snapshot() const;
    // The model brought up to date with the events seen so far.
    DesktopModel& model() const;
    // The facts of the process owning windows here.
    static ProcessFacts readProcess(qint64 pid);

    QList<WindowInfo> windowList(bool onScreenOnly) const override;
    void windowImage(WindowNumber number, ImageHandler done) override;
    void screenImage(const QRectF& rect, ImageHandler done) override;
    std::optional<quint64> addListObserver(ListHandler handler) override;
    void removeListObserver(quint64 token) override { listObservers_.erase(token); }
    bool announcesImageChanges() const override { return contents_->available(); }
    ObserverToken addImageObserver(ImageChangeHandler handler) override {
        return contents_->addObserver(std::move(handler));
    }
    void removeImageObserver(ObserverToken token) override { contents_->removeObserver(token); }
    void forgetWindowImage(WindowNumber number) override { contents_->forget(quint32(number)); }
    std::optional<WindowSource> windowSource(WindowNumber number) override;
    X11WindowContents& contents() const { return *contents_; }

    QList<WindowElement> windows(qint64 pid) const override;
    std::optional<WindowElement> window(WindowNumber number) const override;
    bool setPosition(WindowNumber number, const QPointF& corner) override;
    bool setSize(WindowNumber number, const QSizeF& size) override;
    bool raise(WindowNumber number) override;
    bool setMinimized(WindowNumber number, bool minimized) override;
    bool close(WindowNumber number) override;
    std::optional<WindowElement> windowAtPoint(const QPointF& point) const override;
    std::optional<WindowElement> focusedWindow() const override;
    // Not known without an accessibility bus.
    std::optional<bool> focusedElementIsEditable() const override { return std::nullopt; }

    xcb_window_t activeWindow() const;
    WindowElement element(const ClientWindow& w) const;
    // Told from the window manager's events, one main-queue turn after them.
    ObserverToken addWindowChangeObserver(WindowChangeHandler handler) override;
    void removeWindowChangeObserver(ObserverToken token) override { changeObservers_.erase(token); }

private:
    void announceChanges();
    void takeInHeard(quint32 id, WindowElement& element, const ClientWindow* now) const;
    std::optional<ClientWindow> client(WindowNumber number) const;
    void fetchImage(xcb_drawable_t drawable, QRect rect, ImageHandler done);
    void onEvent(const xcb_generic_event_t* e);
    void onConfigure(const xcb_configure_notify_event_t* n, bool announcing);
    void onCreate(const xcb_create_notify_event_t* n);
    void onDestroy(xcb_window_t window, bool announcing);
    // The client the window is or frames, with `parts` of it marked for the next read; 0 when it
    // is neither.
    quint32 markChanged(xcb_window_t window, unsigned parts);
    void listChanged();
    void sync() const;
    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<Screens> screens_;
    Scheduler& scheduler_;
    int handler_ = 0;
    mutable DesktopModel model_;
    mutable bool listChanged_ = true;
    mutable bool activeChanged_ = true;
    mutable std::unordered_map<quint32, unsigned> changed_; // client -> parts to read again
    std::map<quint64, ListHandler> listObservers_;
    quint64 nextListObserver_ = 1;
    bool listNoticePending_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::map<ObserverToken, WindowChangeHandler> changeObservers_;
    ObserverToken nextChangeObserver_ = 1;
    mutable std::unordered_map<quint32, WindowElement> announced_; // as last announced
    std::unordered_set<quint32> toAnnounce_;                       // named by events since the last look
    std::unordered_set<quint32> leaving_;                          // unmapped or destroyed, still listed
    std::unordered_set<quint32> destroyed_;                        // gone for good, however the list reads
    // A window read under the id of a destroyed one not yet told closed, as it was first read: known
    // from the look that tells the other closed.
    struct Successor {
        WindowElement element;
        bool destroyed = false; // gone as well
    };
    mutable std::unordered_map<quint32, Successor> successors_;
    // What the events since the last look said of an announced window before it was minimised,
    // unmapped or closed: the look reads the server only after that, and the notice names it so.
    struct Heard {
        std::optional<QRect> frame; // where its frame last moved to
        bool extents = false;       // its frame extents changed
        bool changing = false;      // later events belong to the change
    };
    std::unordered_map<quint32, Heard> heard_;
    bool announceListChange_ = false;
    xcb_atom_t wmState_ = XCB_ATOM_NONE;
    xcb_atom_t clientLeader_ = XCB_ATOM_NONE;
    bool announcePending_ = false;
    std::unique_ptr<X11WindowContents> contents_;
};

// XInput2 raw events of every pointer device: seen whichever program gets them.
class X11GlobalPointer : public GlobalPointer {
public:
    // The scheduler, when there is one, stamps each event with its time.
    X11GlobalPointer(std::shared_ptr<X11Connection> x, Scheduler* scheduler);
    ~X11GlobalPointer() override;
    ObserverToken addMonitor(Handler handler) override;
    void removeMonitor(ObserverToken token) override { monitors_.erase(token); }
    QPointF cursorPosition() const override;
    double doubleClickInterval() const override;
    quint64 modifierFlags() const override;
    bool listening() const { return opcode_ != 0; }
    // A region is an input-only window of its own, kept above every other, that hears the pointer
    // come in and move inside (placed pointers too, which no device motion reports).
    std::optional<ObserverToken> watchRegion(const QRectF& region, RegionHandler entered) override;
    void unwatchRegion(ObserverToken token) override;

private:
    void onEvent(const xcb_generic_event_t* e);
    void onRegionEvent(const xcb_generic_event_t* e);
    void raiseRegions();
    std::shared_ptr<X11Connection> x_;
    Scheduler* scheduler_;
    struct Region {
        xcb_window_t window = 0;
        RegionHandler entered;
    };
    std::map<ObserverToken, Region> regions_;
    int regionHandler_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    uint8_t opcode_ = 0;
    int handler_ = 0;
    std::map<ObserverToken, Handler> monitors_;
    ObserverToken next_ = 1;
    ClickCounter clicks_;
    ServerClock serverClock_;
    int lastCount_ = 0;
    std::map<uint32_t, quint64> modifierKeys_; // key code -> flag bit
    std::set<uint32_t> heldModifiers_;
};

class X11DockWindows : public DockWindows {
public:
    explicit X11DockWindows(std::shared_ptr<X11Connection> x) : x_(std::move(x)) {}
    bool makeDock(quint64 window, Edge edge, const QRect& strip) override;
    bool stackAbove(quint64 window, quint64 over) override;

private:
    std::shared_ptr<X11Connection> x_;
};

// Running applications: this program and its children (LaunchedBundles, as without a window
// system) plus every process that owns a managed window of this display, matched to its bundle or
// desktop entry. The list is built again only when the window model says it changed; launch,
// termination and activation are posted from the same events.
class X11Workspace : public Workspace {
public:
    // `bundle` and `host`, when there are, tell this program's own entry and whether it counts as
    // an application.
    X11Workspace(std::shared_ptr<X11Connection> x, std::shared_ptr<X11Windows> windows, Processes& processes,
                 const Bundle* bundle, const ApplicationHost* host);
    ~X11Workspace() override;
    QList<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool openUrl(const QUrl& url) override { return launched_.openUrl(url); }
    bool openFile(const QString& path) override { return launched_.openFile(path); }
    std::optional<qint64> openApplication(const QString& bundlePath, const QStringList& arguments) override {
        return launched_.openApplication(bundlePath, arguments);
    }
    bool reveal(const QString& path) override { return launched_.reveal(path); }
    bool activate(qint64 pid) override;
    bool hide(qint64 pid) override;
    bool unhide(qint64 pid) override;
    bool terminate(qint64 pid) override;
    ObserverToken addObserver(Handler handler) override { return changes_.add(std::move(handler)); }
    void removeObserver(ObserverToken token) override { changes_.remove(token); }

private:
    RunningApplication describe(const ClientWindow& w) const;
    // One look for every event until the loop comes round, and its changes posted.
    void lookSoon();
    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<X11Windows> windows_;
    Processes& processes_;
    const ApplicationHost* host_;
    QList<linux_backend::DesktopEntry>
        entries_; // read once: installing an application needs a restart to show
    int handler_ = 0;
    mutable QList<RunningApplication> cache_;
    mutable quint64 cacheWindows_ = 0;
    mutable quint64 cacheOwn_ = 0;
    mutable ActivationPolicy cachePolicy_ = ActivationPolicy::Regular;
    mutable QHash<qint64, RunningApplication> described_; // per window owner
    bool lookPending_ = false;
    bool looking_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    linux_backend::ApplicationChanges changes_;
    linux_backend::LaunchedBundles launched_;
};

} // namespace tovrika::platform::x11
