#include "platform/x11/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdlib>

namespace tovrika::platform::x11 {

std::unique_ptr<X11Connection> X11Connection::open(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<X11Connection> x(new X11Connection);
    x->c_ = c;
    x->screenNumber_ = screenNumber;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    x->screen_ = it.data;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c, &x->ewmh_);
    x->ewmhReady_ = xcb_ewmh_init_atoms_replies(&x->ewmh_, cookies, nullptr);
    if (!x->screen_ || !x->ewmhReady_) return nullptr;
    // Root property and structure changes: the client list, the active window, the work area, its size.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, x->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    if (QCoreApplication::instance()) {
        x->notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, x.get());
        connect(x->notifier_, &QSocketNotifier::activated, x.get(),
                [raw = x.get()] { raw->dispatchPending(); });
        // Events read along with a reply wait in xcb's queue, where the socket no longer shows them:
        // they are handled on the loop's next turn, whether it goes to sleep (aboutToBlock) or only
        // looks for work (awake), so a loop kept busy does not leave them for later.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            for (auto turn : {&QAbstractEventDispatcher::aboutToBlock, &QAbstractEventDispatcher::awake})
                connect(dispatcher, turn, x.get(), [raw = x.get()] { raw->dispatchQueued(); });
    }
    return x;
}

bool X11Connection::hasEwmhWindowManager(const QString& display) {
    auto x = open(display);
    return x && !x->windowManagerName().isNull();
}

X11Connection::~X11Connection() {
    delete notifier_;
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    if (c_) xcb_disconnect(c_);
}

xcb_atom_t X11Connection::atom(const char* name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    atoms_[name] = a;
    return a;
}

QString X11Connection::windowManagerName() {
    // The check window names itself on both the root and itself, so a stale root property of a
    // window manager that has gone does not count.
    xcb_window_t check = 0;
    if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, root()),
                                                &check, nullptr))
        return {};
    xcb_window_t self = 0;
    if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, check),
                                                &self, nullptr) ||
        self != check)
        return {};
    xcb_ewmh_get_utf8_strings_reply_t name{};
    QString out = QStringLiteral("");
    if (xcb_ewmh_get_wm_name_reply(&ewmh_, xcb_ewmh_get_wm_name(&ewmh_, check), &name, nullptr)) {
        out = QString::fromUtf8(name.strings, int(name.strings_len));
        xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    }
    return out;
}

int X11Connection::addEventHandler(EventHandler handler) {
    const int id = nextHandler_++;
    handlers_.emplace(id, std::move(handler));
    return id;
}

void X11Connection::dispatchPending() {
    // A handler that waits for a reply makes xcb read more events; they wait for the loop below.
    if (dispatching_) return;
    dispatching_ = true;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        auto copy = handlers_;
        for (auto& [id, handler] : copy)
            if (handlers_.count(id)) handler(e);
        free(e);
    }
    dispatching_ = false;
}

void X11Connection::dispatchQueued() {
    // A handler that waits for a reply makes xcb read more events; they wait for the loop below.
    if (dispatching_) return;
    dispatching_ = true;
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c_)) {
        auto copy = handlers_;
        for (auto& [id, handler] : copy)
            if (handlers_.count(id)) handler(e);
        free(e);
    }
    dispatching_ = false;
}

std::vector<uint32_t> X11Connection::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    std::vector<uint32_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, type, 0, 1024), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
}

} // namespace tovrika::platform::x11
