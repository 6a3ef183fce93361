#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"
#include "platform/x11/X11WindowSystem.h"

#include <QCoreApplication>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <xcb/randr.h>
#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <tuple>

namespace tovrika::platform::x11 {

namespace {
template <class T> struct Freed {
    T* p;
    explicit Freed(T* ptr) : p(ptr) {}
    ~Freed() { free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

QString propertyText(xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)),
                             xcb_get_property_value_length(r));
}

std::vector<uint32_t> propertyWords(xcb_get_property_reply_t* r) {
    if (!r || r->format != 32) return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    return std::vector<uint32_t>(v, v + xcb_get_property_value_length(r) / 4);
}

// What of a known window is read again after an event: each part is the requests behind some of
// its fields. A new window is read whole.
enum Part : unsigned {
    ownerPart = 1 << 0,    // _NET_WM_PID
    leaderPart = 1 << 1,   // WM_CLIENT_LEADER
    classPart = 1 << 2,    // WM_CLASS
    titlePart = 1 << 3,    // _NET_WM_NAME and WM_NAME: the first one set is the title
    kindPart = 1 << 4,     // state, type and transient-for: the layer and standard follow from all three
    geometryPart = 1 << 5, // size, place on the root and the frame extents around it
    mappingPart = 1 << 6,  // viewable
    parentPart = 1 << 7,   // the frame the window manager put around it
    allParts = (1 << 8) - 1,
};

// The parts a change of `atom` on a client makes stale; none for a property nothing here reads.
unsigned propertyParts(xcb_ewmh_connection_t* e, xcb_atom_t atom, xcb_atom_t clientLeader,
                       xcb_atom_t wmState) {
    if (atom == e->_NET_WM_PID) return ownerPart;
    if (atom == clientLeader) return leaderPart;
    if (atom == XCB_ATOM_WM_CLASS) return classPart;
    if (atom == e->_NET_WM_NAME || atom == XCB_ATOM_WM_NAME) return titlePart;
    if (atom == e->_NET_WM_STATE || atom == e->_NET_WM_WINDOW_TYPE || atom == XCB_ATOM_WM_TRANSIENT_FOR)
        return kindPart;
    if (atom == e->_NET_FRAME_EXTENTS) return geometryPart;
    // Iconic or normal: the window is unmapped or mapped along with it.
    if (atom == wmState) return mappingPart;
    return 0;
}

} // namespace

// ---------------------------------------------------------------- screens

X11Screens::X11Screens(std::shared_ptr<X11Connection> x) : x_(std::move(x)) {
    xcb_connection_t* c = x_->connection();
    xcb_randr_select_input(c, x_->root(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE);
    x_->flush();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    const uint8_t randrBase = randr && randr->present ? randr->first_event : 0;
    const xcb_atom_t workarea = x_->ewmh()->_NET_WORKAREA;
    const xcb_atom_t desktop = x_->ewmh()->_NET_CURRENT_DESKTOP;
    handler_ = x_->addEventHandler([this, randrBase, workarea, desktop](const xcb_generic_event_t* e) {
        const uint8_t type = e->response_type & 0x7f;
        bool changed = false;
        if (type == XCB_CONFIGURE_NOTIFY) {
            changed = reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window == x_->root();
        } else if (type == XCB_PROPERTY_NOTIFY) {
            auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            changed = p->window == x_->root() && (p->atom == workarea || p->atom == desktop);
        } else if (randrBase && (type == randrBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                 type == randrBase + XCB_RANDR_NOTIFY)) {
            changed = true;
        }
        if (!changed) return;
        monitors_.reset();
        workArea_.reset();
        auto copy = observers_;
        for (auto& [token, h] : copy)
            if (observers_.count(token)) h();
    });
}

X11Screens::~X11Screens() {
    x_->removeEventHandler(handler_);
}

QList<QPair<QString, QRect>> X11Screens::monitors() const {
    if (monitors_) return *monitors_;
    QList<QPair<QString, QRect>> out;
    xcb_connection_t* c = x_->connection();
    Freed<xcb_randr_get_monitors_reply_t> r(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x_->root(), 1), nullptr));
    if (r) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(r.p); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            QString name;
            Freed<xcb_get_atom_name_reply_t> n(
                xcb_get_atom_name_reply(c, xcb_get_atom_name(c, m->name), nullptr));
            if (n) name = QString::fromUtf8(xcb_get_atom_name_name(n.p), xcb_get_atom_name_name_length(n.p));
            QPair<QString, QRect> entry{name, QRect(m->x, m->y, m->width, m->height)};
            if (m->primary)
                out.prepend(entry);
            else
                out.append(entry);
        }
    }
    if (out.isEmpty()) out.append({QStringLiteral("X11"), x_->rootRect()});
    monitors_ = out;
    return out;
}

QRect X11Screens::workArea() const {
    // Asked on every look at the screens (several times a second while the taskbar runs); the
    // root's property events say when to read it again.
    x_->dispatchPending();
    if (workArea_) return *workArea_;
    workArea_ = readWorkArea();
    return *workArea_;
}

QRect X11Screens::readWorkArea() const {
    xcb_ewmh_connection_t* e = x_->ewmh();
    const std::vector<uint32_t> desk = x_->cardinals(x_->root(), e->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL);
    const std::vector<uint32_t> area = x_->cardinals(x_->root(), e->_NET_WORKAREA, XCB_ATOM_CARDINAL);
    const size_t i = desk.empty() ? 0 : desk[0];
    if (area.size() < 4 * (i + 1)) return x_->rootRect();
    return QRect(int(area[4 * i]), int(area[4 * i + 1]), int(area[4 * i + 2]), int(area[4 * i + 3]));
}

QList<Screen> X11Screens::screens() const {
    const auto all = monitors();
    const QRect work = workArea();
    QList<Screen> out;
    for (const auto& [name, rect] : all) {
        // The work area spans every monitor; struts along an edge shared by two monitors do not exist.
        const QRect visible = rect.intersected(work);
        out.append(Screen{name, QRectF(rect), QRectF(visible.isEmpty() ? rect : visible), 1.0});
    }
    return out;
}

ObserverToken X11Screens::addObserver(Handler handler) {
    const ObserverToken t = next_++;
    observers_.emplace(t, std::move(handler));
    return t;
}

// ---------------------------------------------------------------- windows

X11Windows::X11Windows(std::shared_ptr<X11Connection> x, std::shared_ptr<Screens> screens,
                       Scheduler& scheduler)
    : x_(std::move(x)), screens_(std::move(screens)), scheduler_(scheduler), model_(&X11Windows::readProcess),
      contents_(std::make_unique<X11WindowContents>(x_, scheduler)) {
    // The frames the window manager puts around clients are children of the root: their moves
    // arrive as the root's substructure notifications.
    const uint32_t mask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_->connection(), x_->root(), XCB_CW_EVENT_MASK, &mask);
    x_->flush();
    wmState_ = x_->atom("WM_STATE");
    clientLeader_ = x_->atom("WM_CLIENT_LEADER");
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { onEvent(e); });
}

X11Windows::~X11Windows() {
    x_->removeEventHandler(handler_);
}

ProcessFacts X11Windows::readProcess(qint64 pid) {
    ProcessFacts facts;
    const QString dir = QStringLiteral("/proc/%1/").arg(pid);
    facts.executablePath = QFileInfo(dir + "exe").symLinkTarget();
    QFile comm(dir + "comm");
    if (comm.open(QIODevice::ReadOnly)) facts.name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    facts.bundlePath = bundlePathForExecutable(facts.executablePath);
    if (!facts.bundlePath.isEmpty()) {
        auto info = PropertyList::readFile(facts.bundlePath + "/Contents/Info.plist");
        if (info && info->typeId() == QMetaType::QVariantMap)
            facts.bundleIdentifier = info->toMap().value("CFBundleIdentifier").toString();
    }
    return facts;
}

quint32 X11Windows::markChanged(xcb_window_t window, unsigned parts) {
    quint32 client = model_.contains(window) ? window : model_.clientOfFrame(window);
    if (client && parts) changed_[client] |= parts;
    return client;
}

void X11Windows::onEvent(const xcb_generic_event_t* e) {
    xcb_ewmh_connection_t* ewmh = x_->ewmh();
    const bool announcing = !changeObservers_.empty();
    switch (e->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        if (p->window != x_->root()) {
            const quint32 client =
                markChanged(p->window, propertyParts(ewmh, p->atom, clientLeader_, wmState_));
            // A state the window manager set (maximized, full screen) may come without a move.
            if (client && p->atom == ewmh->_NET_WM_STATE && hasWindowsObservers())
                notifyWindowsChanged(client);
            // A state minimises a window; the frame extents are its title bar.
            if (client && announcing && announced_.count(client) &&
                (p->atom == ewmh->_NET_WM_STATE || p->atom == wmState_ ||
                 p->atom == ewmh->_NET_FRAME_EXTENTS)) {
                toAnnounce_.insert(client);
                Heard& heard = heard_[client];
                const bool extents = p->atom == ewmh->_NET_FRAME_EXTENTS;
                heard.extents = heard.extents || (extents && !heard.changing);
                heard.changing = heard.changing || !extents;
            }
        } else if (p->atom == ewmh->_NET_CLIENT_LIST_STACKING || p->atom == ewmh->_NET_CLIENT_LIST) {
            listChanged();
            announceListChange_ = announcing; // windows that came, or left it
        } else if (p->atom == ewmh->_NET_ACTIVE_WINDOW) {
            activeChanged_ = true;
            if (hasWindowsObservers()) notifyWindowsChanged(0);
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        onConfigure(reinterpret_cast<const xcb_configure_notify_event_t*>(e), announcing);
        break;
    case XCB_MAP_NOTIFY:
        markChanged(reinterpret_cast<const xcb_map_notify_event_t*>(e)->window, mappingPart);
        break;
    case XCB_UNMAP_NOTIFY:
        // Going, or only hidden: told by the list the window manager keeps.
        if (const quint32 client =
                markChanged(reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window, mappingPart);
            client && announcing && announced_.count(client)) {
            leaving_.insert(client);
            toAnnounce_.insert(client);
            heard_[client].changing = true;
        }
        break;
    case XCB_REPARENT_NOTIFY:
        // Framed or let go: its place on the root changes with its parent.
        markChanged(reinterpret_cast<const xcb_reparent_notify_event_t*>(e)->window,
                    parentPart | geometryPart | mappingPart);
        break;
    case XCB_CREATE_NOTIFY:
        onCreate(reinterpret_cast<const xcb_create_notify_event_t*>(e));
        break;
    case XCB_DESTROY_NOTIFY:
        onDestroy(reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window, announcing);
        break;
    default:
        break;
    }
    if (!announcing || announcePending_ || (toAnnounce_.empty() && !announceListChange_)) return;
    // One look for a burst of events, after the loop has read them all.
    announcePending_ = true;
    scheduler_.async([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        announcePending_ = false;
        announceChanges();
    });
}

// The server hands a freed id to the next window made. A window made under the id of one still in
// the list is another window: its facts are read anew and it is listened to.
void X11Windows::onCreate(const xcb_create_notify_event_t* n) {
    if (n->parent != x_->root() || !model_.contains(n->window)) return;
    model_.forgetWindow(n->window);
    changed_.erase(n->window);
    listChanged();
}

// A destroyed window's facts stay until the window manager's list drops it: the application it
// belonged to is told ended by that list, not before.
void X11Windows::onDestroy(xcb_window_t window, bool announcing) {
    if (model_.contains(window)) listChanged();
    changed_.erase(window); // nothing left to read of it
    if (auto successor = successors_.find(window); successor != successors_.end())
        successor->second.destroyed = true;
    if (!announcing || !announced_.count(window)) return;
    destroyed_.insert(window);
    toAnnounce_.insert(window);
    heard_[window].changing = true;
}

// A move of the frame or a resize of the client: the element is read again, so a window closed
// next is known where it last was.
void X11Windows::onConfigure(const xcb_configure_notify_event_t* n, bool announcing) {
    const quint32 client = markChanged(n->window, geometryPart);
    if (!client) return;
    if (hasWindowsObservers()) notifyWindowsChanged(client);
    if (!announcing || !announced_.count(client)) return;
    toAnnounce_.insert(client);
    // A frame on the root tells where it is; the window manager may move it again to show the
    // window going (an animation), so only moves before the change count.
    if (Heard& heard = heard_[client]; n->window != client && n->event == x_->root() && !heard.changing)
        heard.frame = QRect(n->x, n->y, n->width + 2 * n->border_width, n->height + 2 * n->border_width);
}

ObserverToken X11Windows::addWindowChangeObserver(WindowChangeHandler handler) {
    if (changeObservers_.empty()) {
        announced_.clear();
        heard_.clear();
        leaving_.clear();
        destroyed_.clear();
        successors_.clear();
        toAnnounce_.clear();
        for (const ClientWindow& w : snapshot())
            announced_[w.id] = element(w);
    }
    const ObserverToken t = nextChangeObserver_++;
    changeObservers_.emplace(t, std::move(handler));
    return t;
}

// Only the windows the events named are looked at: a state changed, or unmapped or destroyed and
// waiting for the list to drop them.
void X11Windows::announceChanges() {
    sync();
    std::vector<std::pair<WindowElement, WindowChange>> changes;
    std::unordered_set<quint32> look;
    look.swap(toAnnounce_);
    if (announceListChange_) look.insert(leaving_.begin(), leaving_.end());
    announceListChange_ = false;
    for (quint32 id : look) {
        auto before = announced_.find(id);
        if (destroyed_.count(id)) {
            // The model keeps a destroyed window's facts while the list holds it: they are never
            // the facts of a window to announce again.
            if (before != announced_.end()) {
                takeInHeard(id, before->second, nullptr);
                changes.emplace_back(before->second, WindowChange::closed);
                announced_.erase(before);
            }
            leaving_.erase(id);
            heard_.erase(id); // of the closed window
            auto next = successors_.find(id);
            if (next == successors_.end()) continue;
            // A new window read under its id since: its changes from its first read on are told.
            Successor successor = std::move(next->second);
            successors_.erase(next);
            if (successor.destroyed) {
                changes.emplace_back(std::move(successor.element), WindowChange::closed);
                continue;
            }
            before = announced_.insert_or_assign(id, std::move(successor.element)).first;
        }
        const ClientWindow* now = model_.window(id);
        if (before != announced_.end()) takeInHeard(id, before->second, now);
        if (!now) {
            if (before != announced_.end()) {
                changes.emplace_back(before->second, WindowChange::closed);
                announced_.erase(before);
            }
            leaving_.erase(id);
            continue;
        }
        if (now->viewable || now->minimized) leaving_.erase(id); // shown again, or only minimised
        WindowElement element = this->element(*now);
        if (before != announced_.end() && element.minimized && !before->second.minimized)
            changes.emplace_back(before->second, WindowChange::minimized);
        announced_[id] = std::move(element);
    }
    destroyed_.clear();
    heard_.clear();
    for (const auto& [window, change] : changes) {
        auto copy = changeObservers_;
        for (auto& [token, handler] : copy)
            if (changeObservers_.count(token)) handler(window, change);
    }
}

// The window as last announced, with what the events said of it before it changed.
void X11Windows::takeInHeard(quint32 id, WindowElement& element, const ClientWindow* now) const {
    auto it = heard_.find(id);
    if (it == heard_.end()) return;
    if (it->second.frame) element.frame = QRectF(*it->second.frame);
    // Read after the change, but the extents do not change along with a minimise.
    if (it->second.extents && now) element.titleBarHeight = double(now->titleBar);
}

void X11Windows::listChanged() {
    listChanged_ = true;
    if (listObservers_.empty() || listNoticePending_) return;
    // Told from the loop, not from inside the event dispatch, and once for a burst of changes.
    listNoticePending_ = true;
    std::weak_ptr<int> alive = alive_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive] {
            if (alive.expired()) return;
            listNoticePending_ = false;
            const auto observers = listObservers_;
            for (const auto& [token, handler] : observers)
                if (listObservers_.count(token)) handler();
        },
        Qt::QueuedConnection);
}

std::optional<quint64> X11Windows::addListObserver(ListHandler handler) {
    const quint64 token = nextListObserver_++;
    listObservers_[token] = std::move(handler);
    return token;
}

DesktopModel& X11Windows::model() const {
    sync();
    return model_;
}

namespace {
// The requests about the marked parts of one window; a cookie of a part not asked for is unused.
struct WindowRequests {
    unsigned parts = 0;
    xcb_get_property_cookie_t pid{}, netName{}, name{}, state{}, type{}, extents{}, cls{}, transient{},
        leader{};
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t origin{};
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_query_tree_cookie_t tree{};
};

WindowRequests requestWindow(xcb_connection_t* c, xcb_ewmh_connection_t* e, xcb_atom_t clientLeader,
                             xcb_window_t root, xcb_window_t w, unsigned parts) {
    WindowRequests k;
    k.parts = parts;
    // The place before the state, as the server answers in order: a state read as not minimised
    // comes with a place from before the minimise, never one the window manager shows it going with.
    if (parts & geometryPart) {
        k.extents = xcb_get_property(c, 0, w, e->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 0, 4);
        k.geometry = xcb_get_geometry(c, w);
        k.origin = xcb_translate_coordinates(c, w, root, 0, 0);
    }
    if (parts & ownerPart) k.pid = xcb_get_property(c, 0, w, e->_NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1);
    if (parts & titlePart) {
        k.netName = xcb_get_property(c, 0, w, e->_NET_WM_NAME, e->UTF8_STRING, 0, 256);
        k.name = xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    }
    if (parts & kindPart) {
        k.state = xcb_get_property(c, 0, w, e->_NET_WM_STATE, XCB_ATOM_ATOM, 0, 32);
        k.type = xcb_get_property(c, 0, w, e->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 8);
        k.transient = xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    }
    if (parts & classPart) k.cls = xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
    if (parts & leaderPart) k.leader = xcb_get_property(c, 0, w, clientLeader, XCB_ATOM_WINDOW, 0, 1);
    if (parts & mappingPart) k.attributes = xcb_get_window_attributes(c, w);
    if (parts & parentPart) k.tree = xcb_query_tree(c, w);
    return k;
}

template <class T, class Cookie, class Read>
T* replyOf(xcb_connection_t* c, bool asked, Cookie cookie, Read read) {
    return asked ? read(c, cookie, nullptr) : nullptr;
}

// The answers to one window's requests; one not asked for, or refused, is null.
struct WindowReplies {
    WindowReplies(xcb_connection_t* c, const WindowRequests& k)
        : parts(k.parts),
          pid(replyOf<xcb_get_property_reply_t>(c, k.parts & ownerPart, k.pid, xcb_get_property_reply)),
          netName(
              replyOf<xcb_get_property_reply_t>(c, k.parts & titlePart, k.netName, xcb_get_property_reply)),
          name(replyOf<xcb_get_property_reply_t>(c, k.parts & titlePart, k.name, xcb_get_property_reply)),
          state(replyOf<xcb_get_property_reply_t>(c, k.parts & kindPart, k.state, xcb_get_property_reply)),
          type(replyOf<xcb_get_property_reply_t>(c, k.parts & kindPart, k.type, xcb_get_property_reply)),
          extents(replyOf<xcb_get_property_reply_t>(c, k.parts & geometryPart, k.extents,
                                                    xcb_get_property_reply)),
          cls(replyOf<xcb_get_property_reply_t>(c, k.parts & classPart, k.cls, xcb_get_property_reply)),
          transient(
              replyOf<xcb_get_property_reply_t>(c, k.parts & kindPart, k.transient, xcb_get_property_reply)),
          leader(
              replyOf<xcb_get_property_reply_t>(c, k.parts & leaderPart, k.leader, xcb_get_property_reply)),
          geometry(replyOf<xcb_get_geometry_reply_t>(c, k.parts & geometryPart, k.geometry,
                                                     xcb_get_geometry_reply)),
          origin(replyOf<xcb_translate_coordinates_reply_t>(c, k.parts & geometryPart, k.origin,
                                                            xcb_translate_coordinates_reply)),
          attributes(replyOf<xcb_get_window_attributes_reply_t>(c, k.parts & mappingPart, k.attributes,
                                                                xcb_get_window_attributes_reply)),
          tree(replyOf<xcb_query_tree_reply_t>(c, k.parts & parentPart, k.tree, xcb_query_tree_reply)) {}
    // Every part asked for was answered: a refused request means the window is gone, and the list
    // drops it.
    bool complete() const {
        auto answered = [this](unsigned part, bool all) { return !(parts & part) || all; };
        return answered(ownerPart, bool(pid)) && answered(titlePart, netName && name) &&
               answered(kindPart, state && type && transient) && answered(classPart, bool(cls)) &&
               answered(leaderPart, bool(leader)) && answered(geometryPart, extents && geometry && origin) &&
               answered(mappingPart, bool(attributes)) && answered(parentPart, bool(tree));
    }
    unsigned parts;
    Freed<xcb_get_property_reply_t> pid, netName, name, state, type, extents, cls, transient, leader;
    Freed<xcb_get_geometry_reply_t> geometry;
    Freed<xcb_translate_coordinates_reply_t> origin;
    Freed<xcb_get_window_attributes_reply_t> attributes;
    Freed<xcb_query_tree_reply_t> tree;
};

// WM_CLASS holds two NUL-terminated strings: instance, then class.
void readClass(ClientWindow& w, xcb_get_property_reply_t* cls) {
    w.wmInstance.clear();
    w.wmClass.clear();
    if (!cls || cls->format != 8) return;
    const QByteArray raw(static_cast<const char*>(xcb_get_property_value(cls)),
                         xcb_get_property_value_length(cls));
    const QList<QByteArray> parts = raw.split('\0');
    if (parts.size() > 0) w.wmInstance = QString::fromLocal8Bit(parts[0]);
    if (parts.size() > 1) w.wmClass = QString::fromLocal8Bit(parts[1]);
}

// Client and frame rectangles, with the frame extents (left, right, top, bottom) when known.
void readGeometry(ClientWindow& w, const WindowReplies& r) {
    w.client = QRect(r.origin->dst_x, r.origin->dst_y, r.geometry->width, r.geometry->height);
    const auto ext = propertyWords(r.extents.p);
    w.frame =
        ext.size() == 4 ? w.client.adjusted(-int(ext[0]), -int(ext[2]), int(ext[1]), int(ext[3])) : w.client;
    w.titleBar = ext.size() == 4 ? int(ext[2]) : 0;
}

// States, type, and what follows from them: the layer and whether it is a standard window.
void readKind(ClientWindow& w, const WindowReplies& r, xcb_ewmh_connection_t* e) {
    bool vertical = false, horizontal = false;
    w.minimized = w.fullScreen = w.above = w.skipTaskbar = false;
    for (uint32_t a : propertyWords(r.state.p)) {
        if (a == e->_NET_WM_STATE_HIDDEN)
            w.minimized = true;
        else if (a == e->_NET_WM_STATE_FULLSCREEN)
            w.fullScreen = true;
        else if (a == e->_NET_WM_STATE_ABOVE)
            w.above = true;
        else if (a == e->_NET_WM_STATE_SKIP_TASKBAR)
            w.skipTaskbar = true;
        else if (a == e->_NET_WM_STATE_MAXIMIZED_VERT)
            vertical = true;
        else if (a == e->_NET_WM_STATE_MAXIMIZED_HORZ)
            horizontal = true;
    }
    w.maximized = vertical && horizontal;
    const auto types = propertyWords(r.type.p);
    w.type = types.empty() ? quint32(XCB_ATOM_NONE) : types[0];
    w.transient = !propertyWords(r.transient.p).empty();
    w.layer = w.type == e->_NET_WM_WINDOW_TYPE_DESKTOP ? desktopLayer
              : w.type == e->_NET_WM_WINDOW_TYPE_DOCK  ? dockLayer
              : w.above                                ? floatingLayer
                                                       : normalLayer;
    const bool normalType = w.type == XCB_ATOM_NONE || w.type == e->_NET_WM_WINDOW_TYPE_NORMAL;
    w.standard = normalType && !(w.type == XCB_ATOM_NONE && w.transient);
}

// The answered parts over what was known of the window.
void readParts(ClientWindow& w, const WindowReplies& r, xcb_ewmh_connection_t* e, xcb_window_t root) {
    if (r.parts & ownerPart) {
        const auto words = propertyWords(r.pid.p);
        w.pid = words.empty() ? 0 : words[0];
    } else if (DesktopModel::isWindowGroup(w.pid)) {
        w.pid = 0; // no process of its own: the model finds its group again from the leader or class
    }
    if (r.parts & leaderPart) {
        const auto words = propertyWords(r.leader.p);
        w.leader = words.empty() ? 0 : words[0];
    }
    if (r.parts & titlePart) {
        w.title = propertyText(r.netName.p);
        if (w.title.isEmpty()) w.title = propertyText(r.name.p);
    }
    if (r.parts & classPart) readClass(w, r.cls.p);
    if (r.parts & parentPart) w.parent = r.tree->parent != root ? r.tree->parent : 0;
    if (r.parts & geometryPart) readGeometry(w, r);
    if (r.parts & mappingPart) w.viewable = r.attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (r.parts & kindPart) readKind(w, r, e);
}
} // namespace

namespace {
using MarkedReads = std::vector<std::pair<quint32, WindowRequests>>;

// Asks for the marked parts of each listed window, and forgets the marks; a window new to the
// model is asked about whole, one the list dropped not at all.
MarkedReads requestMarked(X11Connection& x, const DesktopModel& model, xcb_atom_t clientLeader,
                          std::unordered_map<quint32, unsigned>& marked) {
    MarkedReads out;
    out.reserve(marked.size());
    for (const auto& [id, parts] : marked)
        if (model.listed(id))
            out.emplace_back(id, requestWindow(x.connection(), x.ewmh(), clientLeader, x.root(), id,
                                               model.contains(id) ? parts : unsigned(allParts)));
    marked.clear();
    return out;
}

void readMarked(X11Connection& x, DesktopModel& model, const MarkedReads& reads) {
    for (const auto& [id, request] : reads) {
        const WindowReplies r(x.connection(), request);
        if (!r.complete()) continue;
        const ClientWindow* known = model.window(id);
        ClientWindow w = known ? *known : ClientWindow{};
        w.id = id;
        readParts(w, r, x.ewmh(), x.root());
        model.updateWindow(w);
    }
}
} // namespace

void X11Windows::sync() const {
    // Events the server has sent but the loop has not yet dispatched (xcb keeps those it read along
    // with a reply) come first: the answer must not lag behind what the caller saw elsewhere.
    x_->dispatchPending();
    if (!listChanged_ && !activeChanged_ && changed_.empty()) return;
    xcb_connection_t* c = x_->connection();
    xcb_ewmh_connection_t* e = x_->ewmh();
    std::optional<xcb_get_property_cookie_t> list, active;
    if (listChanged_) list = xcb_ewmh_get_client_list_stacking(e, x_->screenNumber());
    if (activeChanged_) active = xcb_ewmh_get_active_window(e, x_->screenNumber());
    // Events that arrive while the replies are read mark things again.
    listChanged_ = activeChanged_ = false;
    // What changed of known windows goes out with the list: one round trip, and a second only for
    // windows new to the list. Every request is out before the first reply is read.
    const MarkedReads known = requestMarked(*x_, model_, clientLeader_, changed_);
    std::vector<quint32> fresh; // new in the list: known as they first were, for a change later
    if (list) {
        xcb_ewmh_get_windows_reply_t reply{};
        std::vector<quint32> ids;
        if (xcb_ewmh_get_client_list_stacking_reply(e, *list, &reply, nullptr)) {
            ids.assign(reply.windows, reply.windows + reply.windows_len);
            xcb_ewmh_get_windows_reply_wipe(&reply);
        }
        // Selected before the first read, so no change between the two is missed.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        fresh = model_.setStacking(ids);
        for (quint32 id : fresh) {
            xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
            changed_[id] = allParts;
        }
    }
    if (active) {
        xcb_window_t window = XCB_NONE;
        if (!xcb_ewmh_get_active_window_reply(e, *active, &window, nullptr)) window = XCB_NONE;
        model_.setActiveWindow(window);
    }
    const MarkedReads added = requestMarked(*x_, model_, clientLeader_, changed_);
    readMarked(*x_, model_, known);
    readMarked(*x_, model_, added);
    if (changeObservers_.empty()) return;
    for (quint32 id : fresh) {
        const ClientWindow* w = model_.window(id);
        if (!w) continue;
        // The window announced under this id is destroyed but not yet told closed.
        if (destroyed_.count(id))
            successors_.insert_or_assign(id, Successor{element(*w)});
        else
            announced_.emplace(id, element(*w));
    }
}

std::vector<ClientWindow> X11Windows::snapshot() const {
    sync();
    return model_.windows();
}

QList<WindowInfo> X11Windows::windowList(bool onScreenOnly) const {
    QList<WindowInfo> out;
    QHash<qint64, QString> owners;
    for (const ClientWindow& w : snapshot()) {
        const bool on = w.viewable && !w.minimized;
        if (onScreenOnly && !on) continue;
        auto it = owners.find(w.pid);
        if (it == owners.end()) {
            QString owner = w.wmClass.isEmpty() && w.pid > 0 ? model_.process(w.pid).name : w.wmClass;
            it = owners.insert(w.pid, owner);
        }
        out.append({w.id, w.pid, *it, w.title, w.layer, QRectF(w.frame), on});
    }
    return out;
}

void X11Windows::fetchImage(xcb_drawable_t drawable, QRect rect, ImageHandler done) {
    xcb_connection_t* c = x_->connection();
    if (rect.isEmpty()) {
        scheduler_.async([done = std::move(done)] { done(QImage()); });
        return;
    }
    // The request goes out now; its reply is read on the next turn of the main queue.
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u);
    x_->flush();
    const bool depth24 = x_->screen()->root_depth >= 24;
    scheduler_.async([x = x_, cookie, rect, depth24, done = std::move(done)] {
        xcb_connection_t* c = x->connection();
        Freed<xcb_get_image_reply_t> r(xcb_get_image_reply(c, cookie, nullptr));
        QImage image;
        if (r && depth24 && xcb_get_image_data_length(r.p) >= rect.width() * rect.height() * 4) {
            // 32 bits per pixel, native byte order, which is what QImage::Format_RGB32 holds.
            QImage view(xcb_get_image_data(r.p), rect.width(), rect.height(), rect.width() * 4,
                        QImage::Format_RGB32);
            image = view.copy();
        }
        done(image);
    });
}

void X11Windows::windowImage(WindowNumber number, ImageHandler done) {
    auto w = client(number);
    if (w && contents_->available()) {
        contents_->image(w->id, std::move(done));
        return;
    }
    if (!w || !w->viewable || w->minimized) {
        scheduler_.async([done = std::move(done)] { done(QImage()); });
        return;
    }
    // With no compositor only what is on the root shows, so read the window's frame from the root.
    fetchImage(x_->root(), w->frame.intersected(x_->rootRect()), std::move(done));
}

std::optional<WindowServer::WindowSource> X11Windows::windowSource(WindowNumber number) {
    auto w = client(number);
    if (!w) return std::nullopt;
    return contents_->source(w->id);
}

void X11Windows::screenImage(const QRectF& rect, ImageHandler done) {
    const QRect r = rect.toAlignedRect().intersected(x_->rootRect());
    fetchImage(x_->root(), r, std::move(done));
}

WindowElement X11Windows::element(const ClientWindow& w) const {
    return {w.id,        w.pid,        w.title,         w.standard,
            w.minimized, w.fullScreen, QRectF(w.frame), double(w.titleBar),
            w.maximized};
}

std::optional<ClientWindow> X11Windows::client(WindowNumber number) const {
    sync();
    if (const ClientWindow* w = model_.window(quint32(number))) return *w;
    return std::nullopt;
}

QList<WindowElement> X11Windows::windows(qint64 pid) const {
    QList<WindowElement> out;
    for (const ClientWindow& w : snapshot())
        if (w.pid == pid && w.layer != dockLayer && w.layer != desktopLayer) out.append(element(w));
    return out;
}

std::optional<WindowElement> X11Windows::window(WindowNumber number) const {
    auto w = client(number);
    if (!w) return std::nullopt;
    return element(*w);
}

bool X11Windows::setPosition(WindowNumber number, const QPointF& corner) {
    auto w = client(number);
    if (!w || w->fullScreen) return false;
    const QPoint p = corner.toPoint();
    // North-west gravity: the point is where the frame's corner goes.
    xcb_ewmh_request_moveresize_window(
        x_->ewmh(), x_->screenNumber(), w->id, XCB_GRAVITY_NORTH_WEST, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y),
        uint32_t(p.x()), uint32_t(p.y()), 0, 0);
    x_->flush();
    return true;
}

bool X11Windows::setSize(WindowNumber number, const QSizeF& size) {
    auto w = client(number);
    if (!w || w->fullScreen) return false;
    // The request sizes the client; the decorations keep their own size.
    const int width = int(size.width()) - (w->frame.width() - w->client.width());
    const int height = int(size.height()) - (w->frame.height() - w->client.height());
    if (width < 1 || height < 1) return false;
    xcb_ewmh_request_moveresize_window(
        x_->ewmh(), x_->screenNumber(), w->id, XCB_GRAVITY_NORTH_WEST, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
                                               XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT),
        0, 0, uint32_t(width), uint32_t(height));
    x_->flush();
    return true;
}

bool X11Windows::raise(WindowNumber number) {
    auto w = client(number);
    if (!w) return false;
    // As a pager asks: the window manager then maps, raises and focuses it without focus-stealing checks.
    xcb_ewmh_request_change_active_window(x_->ewmh(), x_->screenNumber(), w->id,
                                          XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                          activeWindow());
    x_->flush();
    return true;
}

bool X11Windows::setMinimized(WindowNumber number, bool minimized) {
    auto w = client(number);
    if (!w) return false;
    if (!minimized) return raise(number);
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w->id;
    m.type = x_->atom("WM_CHANGE_STATE");
    m.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(x_->connection(), 0, x_->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    x_->flush();
    return true;
}

bool X11Windows::close(WindowNumber number) {
    auto w = client(number);
    if (!w) return false;
    xcb_ewmh_request_close_window(x_->ewmh(), x_->screenNumber(), w->id, XCB_CURRENT_TIME,
                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    x_->flush();
    return true;
}

std::optional<WindowElement> X11Windows::windowAtPoint(const QPointF& point) const {
    sync();
    if (const ClientWindow* w = model_.windowAt(point.toPoint())) return element(*w);
    return std::nullopt;
}

xcb_window_t X11Windows::activeWindow() const {
    sync();
    return model_.activeWindow();
}

std::optional<WindowElement> X11Windows::focusedWindow() const {
    const xcb_window_t active = activeWindow();
    if (active == XCB_NONE) return std::nullopt;
    return window(active);
}

// ---------------------------------------------------------------- docks

bool X11DockWindows::makeDock(quint64 window, Edge edge, const QRect& strip) {
    if (window == 0 || strip.isEmpty()) return false;
    const QRect root = x_->rootRect();
    xcb_ewmh_connection_t* e = x_->ewmh();
    xcb_ewmh_wm_strut_partial_t s{};
    switch (edge) {
    case Edge::top:
        s.top = uint32_t(strip.bottom() + 1 - root.top());
        s.top_start_x = uint32_t(strip.left());
        s.top_end_x = uint32_t(strip.right());
        break;
    case Edge::bottom:
        s.bottom = uint32_t(root.bottom() + 1 - strip.top());
        s.bottom_start_x = uint32_t(strip.left());
        s.bottom_end_x = uint32_t(strip.right());
        break;
    case Edge::left:
        s.left = uint32_t(strip.right() + 1 - root.left());
        s.left_start_y = uint32_t(strip.top());
        s.left_end_y = uint32_t(strip.bottom());
        break;
    case Edge::right:
        s.right = uint32_t(root.right() + 1 - strip.left());
        s.right_start_y = uint32_t(strip.top());
        s.right_end_y = uint32_t(strip.bottom());
        break;
    }
    const auto w = xcb_window_t(window);
    xcb_atom_t dock = e->_NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(e, w, 1, &dock);
    xcb_ewmh_set_wm_strut_partial(e, w, s);
    xcb_ewmh_set_wm_strut(e, w, s.left, s.right, s.top, s.bottom); // for managers that know only the old form
    xcb_atom_t states[] = {e->_NET_WM_STATE_ABOVE, e->_NET_WM_STATE_STICKY, e->_NET_WM_STATE_SKIP_TASKBAR,
                           e->_NET_WM_STATE_SKIP_PAGER};
    xcb_ewmh_set_wm_state(e, w, 4, states);
    xcb_ewmh_set_wm_desktop(e, w, 0xFFFFFFFF);
    xcb_icccm_wm_hints_t hints{};
    xcb_icccm_wm_hints_set_input(&hints, 0); // never takes the keyboard focus
    xcb_icccm_set_wm_hints(x_->connection(), w, &hints);
    // The caller maps the window on the toolkit's connection next; a round trip puts these properties
    // on the server first, so the window manager meets a dock rather than a window to frame.
    xcb_connection_t* c = x_->connection();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

// A window is kept above the window it is transient for, in that window's layer, even the layer of
// a focused full-screen window that stands over every dock. No focus moves and nothing is polled:
// the window manager restacks the pair whenever the full-screen window is raised.
bool X11DockWindows::stackAbove(quint64 window, quint64 over) {
    if (window == 0) return false;
    // The toolkit deletes the property each time it maps the window, on its own connection: a
    // round trip there puts its requests on the server before ours.
    if (auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* toolkit = app->connection())
            free(xcb_get_input_focus_reply(toolkit, xcb_get_input_focus(toolkit), nullptr));
    xcb_connection_t* c = x_->connection();
    const auto w = xcb_window_t(window);
    if (over) {
        const auto owner = xcb_window_t(over);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &owner);
    } else {
        xcb_delete_property(c, w, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    x_->flush();
    return true;
}

} // namespace tovrika::platform::x11
