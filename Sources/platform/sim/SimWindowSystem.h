#pragma once
// The simulated desktop: screens, windows of other applications, the pointer, appearance, session
// power, the file manager and docks, all in memory and driven by tests.
#include "platform/Accessibility.h"
#include "platform/Appearance.h"
#include "platform/CodeFields.h"
#include "platform/DockWindows.h"
#include "platform/FileManager.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/SessionPower.h"
#include "platform/WindowServer.h"

#include <QMap>
#include <QSet>
#include <map>
#include <memory>

namespace tovrika::platform::sim {

class SimScreens : public Screens {
public:
    SimScreens(); // one 1920x1080 screen at the origin with a 40-pixel strip reserved at the bottom
    QList<Screen> screens() const override { return screens_; }
    ObserverToken addObserver(Handler handler) override;
    void removeObserver(ObserverToken token) override { observers_.erase(token); }

    // Replaces the screens (primary first) and notifies observers.
    void setScreens(const QList<Screen>& screens);

private:
    QList<Screen> screens_;
    std::map<ObserverToken, Handler> observers_;
    ObserverToken next_ = 1;
};

// One window table behind both the window list and the window elements.
class SimWindows : public WindowServer, public Accessibility {
public:
    // Images are handed over on the scheduler, as the real window server hands them.
    explicit SimWindows(Scheduler& scheduler) : scheduler_(scheduler) {}

    struct Window {
        WindowElement element;
        QString ownerName;
        int layer = 0;
        bool mapped = true;
        QImage image;
    };

    // WindowServer
    QList<WindowInfo> windowList(bool onScreenOnly) const override;
    void windowImage(WindowNumber number, ImageHandler done) override;
    void screenImage(const QRectF& rect, ImageHandler done) override;
    // Told at once when open() or close() change the list.
    std::optional<quint64> addListObserver(ListHandler handler) override {
        listObservers[++nextListObserver] = std::move(handler);
        return nextListObserver;
    }
    void removeListObserver(quint64 token) override { listObservers.erase(token); }
    void notifyListChanged() {
        const auto observers = listObservers;
        for (const auto& [token, handler] : observers)
            if (listObservers.count(token)) handler();
    }
    std::map<quint64, ListHandler> listObservers;
    quint64 nextListObserver = 0;
    bool announcesImageChanges() const override { return announceImageChanges; }
    ObserverToken addImageObserver(ImageChangeHandler handler) override {
        return imageObservers_.add(std::move(handler));
    }
    void removeImageObserver(ObserverToken token) override { imageObservers_.remove(token); }
    void forgetWindowImage(WindowNumber number) override { watched.remove(number); }

    // Accessibility
    QList<WindowElement> windows(qint64 pid) const override;
    std::optional<WindowElement> window(WindowNumber number) const override;
    bool setPosition(WindowNumber number, const QPointF& corner) override;
    bool setSize(WindowNumber number, const QSizeF& size) override;
    bool raise(WindowNumber number) override;
    bool setMinimized(WindowNumber number, bool minimized) override;
    bool close(WindowNumber number) override;
    std::optional<WindowElement> windowAtPoint(const QPointF& point) const override;
    std::optional<WindowElement> focusedWindow() const override;
    std::optional<bool> focusedElementIsEditable() const override { return focusedEditable; }
    std::optional<ElementAtPoint> elementAtPoint(const QPointF& point, double timeoutSeconds) const override;
    std::optional<QList<WindowElement>> readableWindows(qint64 pid) const override {
        if (unreadable.contains(pid)) return std::nullopt;
        return windows(pid);
    }
    // close() and setMinimized() announce what they did, as the X11 window manager's changes are.
    ObserverToken addWindowChangeObserver(WindowChangeHandler handler) override {
        return changeObservers_.add(std::move(handler));
    }
    void removeWindowChangeObserver(ObserverToken token) override { changeObservers_.remove(token); }

    // Test controls. Windows are kept front to back; a new window opens in front and takes the focus.
    // A test that changes a window's fields directly announces it with notifyWindowsChanged.
    WindowNumber open(qint64 pid, const QString& ownerName, const QString& title, const QRectF& frame);
    Window* find(WindowNumber number);
    QList<Window> table;
    std::optional<WindowNumber> focused;
    std::optional<bool> focusedEditable;
    // What screenImage draws from: the whole desktop, its top-left pixel at the Qt origin.
    QImage desktopImage;
    // Windows that refuse to close (a document with unsaved changes asking first).
    QList<WindowNumber> refuseClose;
    // Title-bar buttons; a hit outside them reports the window under the point.
    struct Button {
        QRectF rect;
        WindowNumber window = 0;
        ElementRole role = ElementRole::other;
    };
    QList<Button> buttons;
    // An element-at-point request slower than this many seconds finds nothing (a busy application).
    double elementAnswerSeconds = 0;
    // Applications whose window list cannot be read.
    QList<qint64> unreadable;
    // Off-screen contents: windows whose image was read are watched, and imageChanged() tells the
    // observers once per read, as a compositing server does.
    bool announceImageChanges = false;
    QSet<WindowNumber> watched;
    int imagesRead = 0;
    void imageChanged(WindowNumber number);

private:
    int indexOf(WindowNumber number) const;
    Scheduler& scheduler_;
    WindowNumber next_ = 100;
    void announce(const WindowElement& before, WindowChange change);
    ObserverList<ImageChangeHandler> imageObservers_;
    ObserverList<WindowChangeHandler> changeObservers_;
    QSet<WindowNumber> announced_;
};

// Code-field focus in the simulated desktop: what windows said, asked of the focused window.
class SimCodeFields : public CodeFields {
public:
    explicit SimCodeFields(const SimWindows& windows) : windows_(windows) {}
    void setCodeFocus(quint64 window, bool inCodeField) override {
        if (inCodeField)
            said.insert(window);
        else
            said.remove(window);
    }
    bool activeWindowHasCodeFocus() const override {
        return windows_.focused && said.contains(quint64(*windows_.focused));
    }

    // The windows whose focus is in a code field, as last said.
    QSet<quint64> said;

private:
    const SimWindows& windows_;
};

class SimGlobalPointer : public GlobalPointer {
public:
    // Events carry the scheduler's time; without one they carry 0.
    explicit SimGlobalPointer(Scheduler* scheduler) : scheduler_(scheduler) {}

    ObserverToken addMonitor(Handler handler) override;
    void removeMonitor(ObserverToken token) override { monitors_.erase(token); }
    QPointF cursorPosition() const override { return position; }
    double doubleClickInterval() const override { return interval; }
    quint64 modifierFlags() const override { return modifiers; }
    std::optional<ObserverToken> watchRegion(const QRectF& region, RegionHandler entered) override;
    void unwatchRegion(ObserverToken token) override { regions_.erase(token); }
    int watchedRegions() const { return int(regions_.size()); }

    // Test controls: deliver events to the monitors the way the X11 backend does (click counts
    // from the interval, the cursor position follows).
    void move(const QPointF& globalPoint, quint64 flags = 0);
    // The pointer placed by a program: no device moved, so the monitors hear nothing; watched
    // regions do.
    void place(const QPointF& globalPoint);
    void press(int button, const QPointF& globalPoint, quint64 flags = 0);
    void release(int button, const QPointF& globalPoint, quint64 flags = 0);

    QPointF position;
    double interval = 0.5;
    // The held modifier keys; each delivered event sets them to its own flags.
    quint64 modifiers = 0;

private:
    void deliver(PointerEvent e);
    void tellRegions();
    Scheduler* scheduler_;
    std::map<ObserverToken, Handler> monitors_;
    std::map<ObserverToken, std::pair<QRectF, RegionHandler>> regions_;
    ObserverToken next_ = 1;
    ClickCounter clicks_;
    int lastCount_ = 0;
};

class SimAppearance : public Appearance {
public:
    bool isDark() const override { return dark_; }
    QColor accentColor() const override { return accent_; }
    ObserverToken addObserver(Handler handler) override;
    void removeObserver(ObserverToken token) override { observers_.erase(token); }
    // Notifies only on a real change.
    void set(bool dark, const QColor& accent);

private:
    bool dark_ = false;
    QColor accent_ = QColor(0x00, 0x7a, 0xff);
    std::map<ObserverToken, Handler> observers_;
    ObserverToken next_ = 1;
};

class SimSessionPower : public SessionPower {
public:
    bool lockScreen() override { return record("lock"); }
    bool logOut() override { return record("logOut"); }
    bool restart() override { return record("restart"); }
    bool shutDown() override { return record("shutDown"); }
    QStringList requests;
    bool accepts = true;

private:
    bool record(const QString& what) {
        requests << what;
        return accepts;
    }
};

class SimFileManager : public FileManager {
public:
    bool reveal(const QStringList& paths) override { return record("reveal", paths); }
    bool showFolder(const QString& path) override { return record("showFolder", {path}); }
    bool showItemProperties(const QStringList& paths) override { return record("showItemProperties", paths); }
    struct Request {
        QString method;
        QStringList paths;
    };
    QList<Request> requests;

private:
    bool record(const QString& method, const QStringList& paths) {
        requests.append({method, paths});
        return !paths.isEmpty();
    }
};

class SimDockWindows : public DockWindows {
public:
    bool makeDock(quint64 window, Edge edge, const QRect& strip) override;
    bool stackAbove(quint64 window, quint64 over) override;
    struct Dock {
        quint64 window;
        Edge edge;
        QRect strip;
    };
    QList<Dock> docks;
    // The window each dock stands above, for the docks told so.
    QMap<quint64, quint64> stackedAbove;
};

// Every window-system sim, installed together.
struct SimWindowSystem {
    explicit SimWindowSystem(Scheduler& scheduler)
        : windows(std::make_shared<SimWindows>(scheduler)),
          pointer(std::make_shared<SimGlobalPointer>(&scheduler)),
          codeFields(std::make_shared<SimCodeFields>(*windows)) {}

    std::shared_ptr<SimScreens> screens = std::make_shared<SimScreens>();
    std::shared_ptr<SimWindows> windows;
    std::shared_ptr<SimGlobalPointer> pointer;
    std::shared_ptr<SimCodeFields> codeFields;
    std::shared_ptr<SimAppearance> appearance = std::make_shared<SimAppearance>();
    std::shared_ptr<SimSessionPower> power = std::make_shared<SimSessionPower>();
    std::shared_ptr<SimFileManager> fileManager = std::make_shared<SimFileManager>();
    std::shared_ptr<SimDockWindows> docks = std::make_shared<SimDockWindows>();

    // Adds these services to the registry (without clearing it).
    void install();
};

} // namespace tovrika::platform::sim
