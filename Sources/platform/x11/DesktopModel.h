#pragma once
// What the suite knows of this display's client windows and the processes that own them, kept
// current from the window manager's events instead of being read again on every question.
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tovrika::platform::x11 {

// Layers of the window list, by window type and state.
enum Layer : int { desktopLayer = -1000, normalLayer = 0, floatingLayer = 3, dockLayer = 20 };

// What we read of one managed client window.
struct ClientWindow {
    quint32 id = 0;
    // The owning process by _NET_WM_PID. A window that names none (older toolkits) gets the number
    // of its group from the model instead: see DesktopModel::isWindowGroup.
    qint64 pid = 0;
    quint32 leader = 0; // WM_CLIENT_LEADER, 0 when unset
    QString title;
    QString wmClass;    // the class part of WM_CLASS
    QString wmInstance; // the instance part
    QRect frame;        // root coordinates, including the decorations
    QRect client;       // root coordinates, without them
    int titleBar = 0;   // the frame's top extent: the window manager's title bar
    quint32 parent = 0; // the window manager's frame around it; 0 when unknown
    bool viewable = false;
    bool minimized = false;
    bool fullScreen = false;
    bool maximized = false; // both ways, in the window manager's state
    bool above = false;
    bool skipTaskbar = false;
    bool transient = false;
    quint32 type = 0;
    int layer = normalLayer;
    bool standard = true;
};

// The facts of a process that owns windows here, read once while it owns any.
struct ProcessFacts {
    QString executablePath;
    QString name; // the kernel's short name of the program
    QString bundlePath;
    QString bundleIdentifier;
};

class DesktopModel {
public:
    using ProcessReader = std::function<ProcessFacts(qint64 pid)>;

    // Windows without a process are grouped as one application by their client leader, else by
    // their WM_CLASS, else each alone. A group is numbered above every process number (the
    // kernel's limit is 2^22), and cut to 32 bits it still names no process, so nothing that takes
    // it for a process id can reach one. Numbers are not reused within a run.
    static constexpr qint64 firstWindowGroup = (qint64(1) << 32) + (qint64(1) << 30);
    static bool isWindowGroup(qint64 pid) { return pid >= firstWindowGroup; }
    explicit DesktopModel(ProcessReader reader) : reader_(std::move(reader)) {}

    // The window manager's stacking list, bottom to top. Windows that left it are dropped, with
    // the facts of processes that no longer own any window. Answers the ids not known before.
    std::vector<quint32> setStacking(const std::vector<quint32>& bottomToTop);
    // New facts of a listed window; a window not in the list is ignored. A window without a pid
    // is stored with its group's number.
    void updateWindow(ClientWindow window);
    void setActiveWindow(quint32 id);
    // A window whose id the server handed to a new window: its facts go now, so the new window is
    // read as new even if the list never missed the id.
    void forgetWindow(quint32 id);

    // Front to back; within the manager's order a higher layer is always in front.
    const std::vector<ClientWindow>& windows() const;
    const ClientWindow* window(quint32 id) const;
    // The shown window whose frame holds `point`, in front of any other there by the manager's
    // stacking: a window may not be in the layer its type asks for (a dock mapped before it said
    // so stays among the normal windows).
    const ClientWindow* windowAt(QPoint point) const;
    bool contains(quint32 id) const { return byId_.count(id) > 0; }
    // In the manager's list, read yet or not.
    bool listed(quint32 id) const { return listed_.count(id) > 0; }
    // The client a window manager frame holds, or 0.
    quint32 clientOfFrame(quint32 frame) const;
    quint32 activeWindow() const { return active_; }
    // The facts of a window owner, read on first use and kept while it owns windows; a window
    // group has none.
    const ProcessFacts& process(qint64 pid);
    bool knowsProcess(qint64 pid) const { return processes_.count(pid) > 0; }
    int processReads() const { return processReads_; }
    // Changes whenever what an application list shows may have changed: which processes own
    // windows, which window is active, a window's minimised, type or taskbar state.
    quint64 applicationsGeneration() const { return applicationsGeneration_; }

private:
    void forgetOwner(qint64 pid);
    std::unordered_map<quint32, ClientWindow>::iterator
    erase(std::unordered_map<quint32, ClientWindow>::iterator it);
    qint64 groupOf(const ClientWindow& window);

    ProcessReader reader_;
    std::vector<quint32> stacking_; // bottom to top
    std::unordered_set<quint32> listed_;
    std::unordered_map<quint32, ClientWindow> byId_;
    std::unordered_map<quint32, quint32> frames_;
    std::unordered_map<qint64, int> owners_; // pid -> windows
    std::unordered_map<qint64, ProcessFacts> processes_;
    QHash<QString, qint64> groups_; // group key -> number, while it has windows
    QHash<qint64, QString> groupKeys_;
    qint64 nextGroup_ = firstWindowGroup;
    quint32 active_ = 0;
    quint64 applicationsGeneration_ = 1;
    int processReads_ = 0;
    mutable std::vector<ClientWindow> ordered_;
    mutable bool orderedValid_ = false;
};

} // namespace tovrika::platform::x11
