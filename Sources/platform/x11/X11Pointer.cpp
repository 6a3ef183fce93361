#include "platform/Event.h"
#include "platform/Scheduler.h"
#include "platform/x11/X11WindowSystem.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <xcb/xinput.h>

#include <cstdlib>

namespace tovrika::platform::x11 {

namespace {
quint64 flagsFromMask(uint16_t mask) {
    quint64 f = 0;
    if (mask & XCB_MOD_MASK_SHIFT) f |= EventFlags::Shift;
    if (mask & XCB_MOD_MASK_LOCK) f |= EventFlags::CapsLock;
    if (mask & XCB_MOD_MASK_CONTROL) f |= EventFlags::Control;
    if (mask & XCB_MOD_MASK_1) f |= EventFlags::Option;  // Alt
    if (mask & XCB_MOD_MASK_4) f |= EventFlags::Command; // Super
    return f;
}

// X buttons 1 left, 2 middle, 3 right, 4-7 the wheel, 8 and up extra buttons.
int buttonNumber(uint32_t x) {
    switch (x) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return x >= 8 ? int(x) - 5 : -1;
    }
}
} // namespace

X11GlobalPointer::X11GlobalPointer(std::shared_ptr<X11Connection> x, Scheduler* scheduler)
    : x_(std::move(x)), scheduler_(scheduler) {
    xcb_connection_t* c = x_->connection();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present) return;
    auto* version = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    const bool ok = version && version->major_version >= 2;
    free(version);
    if (!ok) return;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
               XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    // Which key codes are modifiers: only these of the raw key events are kept, for the flags of
    // clicks read after the keys have changed again.
    auto* mods = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (mods) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods);
        const int per = mods->keycodes_per_modifier;
        const quint64 bits[8] = {EventFlags::Shift,   0, EventFlags::Control, EventFlags::Option, 0, 0,
                                 EventFlags::Command, 0};
        for (int m = 0; m < 8; ++m)
            for (int k = 0; k < per; ++k)
                if (codes[m * per + k] && bits[m]) modifierKeys_[codes[m * per + k]] |= bits[m];
        free(mods);
    }
    xcb_input_xi_select_events(c, x_->root(), 1, &mask.head);
    x_->flush();
    opcode_ = ext->major_opcode;
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { onEvent(e); });
}

X11GlobalPointer::~X11GlobalPointer() {
    if (handler_) x_->removeEventHandler(handler_);
    if (regionHandler_) x_->removeEventHandler(regionHandler_);
    for (const auto& [token, region] : regions_)
        xcb_destroy_window(x_->connection(), region.window);
    if (!regions_.empty()) x_->flush();
}

std::optional<ObserverToken> X11GlobalPointer::watchRegion(const QRectF& region, RegionHandler entered) {
    const QRect r = region.toAlignedRect();
    if (r.isEmpty()) return std::nullopt;
    xcb_connection_t* c = x_->connection();
    if (!regionHandler_) {
        // The root's children, to see a window stacked over a region: the window-model on this
        // connection asks for them too, so its mask is kept and only added to.
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, x_->root()), nullptr);
        if (a && !(a->your_event_mask & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)) {
            const uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, x_->root(), XCB_CW_EVENT_MASK, &mask);
        }
        free(a);
        regionHandler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { onRegionEvent(e); });
    }
    const xcb_window_t w = xcb_generate_id(c);
    // Override-redirect: no window manager frames, moves or stacks it.
    const uint32_t values[] = {1, XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_POINTER_MOTION};
    xcb_create_window(c, 0, w, x_->root(), int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                      uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, w); // under the pointer already, it hears the pointer enter at once
    x_->flush();
    const ObserverToken t = next_++;
    regions_.emplace(t, Region{w, std::move(entered)});
    return t;
}

void X11GlobalPointer::unwatchRegion(ObserverToken token) {
    auto it = regions_.find(token);
    if (it == regions_.end()) return;
    xcb_destroy_window(x_->connection(), it->second.window);
    x_->flush();
    regions_.erase(it);
}

void X11GlobalPointer::raiseRegions() {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    for (const auto& [token, region] : regions_)
        xcb_configure_window(x_->connection(), region.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    x_->flush();
}

void X11GlobalPointer::onRegionEvent(const xcb_generic_event_t* e) {
    if (regions_.empty()) return;
    auto ours = [this](xcb_window_t w) {
        for (const auto& [token, region] : regions_)
            if (region.window == w) return token;
        return ObserverToken(0);
    };
    switch (e->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        // A new window starts on top of its siblings.
        const auto* n = reinterpret_cast<const xcb_create_notify_event_t*>(e);
        if (n->parent == x_->root() && !ours(n->window)) raiseRegions();
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // Another window stacked right above a region: the region goes back on top.
        const auto* n = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
        if (n->event == x_->root() && !ours(n->window) && ours(n->above_sibling)) raiseRegions();
        return;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_MOTION_NOTIFY:
        break;
    default:
        return;
    }
    // Enter and motion events share the layout of their window and root position.
    const auto* n = reinterpret_cast<const xcb_enter_notify_event_t*>(e);
    const ObserverToken token = ours(n->event);
    if (!token) return;
    const QPointF at(n->root_x, n->root_y);
    auto tell = [this, token, at] {
        auto it = regions_.find(token);
        if (it == regions_.end()) return;
        const RegionHandler entered = it->second.entered;
        entered(at);
    };
    // Told from the loop, not from inside the event dispatch.
    if (scheduler_)
        scheduler_->async([tell, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired()) tell();
        });
    else
        tell();
}

ObserverToken X11GlobalPointer::addMonitor(Handler handler) {
    const ObserverToken t = next_++;
    monitors_.emplace(t, std::move(handler));
    return t;
}

void X11GlobalPointer::onEvent(const xcb_generic_event_t* e) {
    if ((e->response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (ge->extension != opcode_ || monitors_.empty()) return;
    PointerEvent out;
    const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(e);
    if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS || ge->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
        auto it = modifierKeys_.find(raw->detail);
        if (it == modifierKeys_.end()) return; // other keys are none of our business
        if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS)
            heldModifiers_.insert(raw->detail);
        else
            heldModifiers_.erase(raw->detail);
        return;
    }
    switch (ge->event_type) {
    case XCB_INPUT_RAW_MOTION:
        out.type = PointerEvent::Type::moved;
        break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
        out.type = PointerEvent::Type::down;
        break;
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        out.type = PointerEvent::Type::up;
        break;
    default:
        return;
    }
    if (out.type != PointerEvent::Type::moved) {
        out.button = buttonNumber(raw->detail);
        if (out.button < 0) return; // wheel steps arrive as buttons
    }
    // Modifier keys as the raw key events left them, Caps Lock and the position from the server
    // (raw events carry device deltas).
    for (uint32_t key : heldModifiers_)
        out.modifierFlags |= modifierKeys_[key];
    xcb_connection_t* c = x_->connection();
    auto* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, x_->root()), nullptr);
    if (!p) return;
    out.location = QPointF(p->root_x, p->root_y);
    out.modifierFlags |= flagsFromMask(p->mask) & EventFlags::CapsLock;
    free(p);
    out.timestamp = scheduler_ ? scheduler_->now() : 0;
    if (out.type == PointerEvent::Type::down)
        // By the server's time, as the window manager counts: handling late must not split a series.
        lastCount_ =
            clicks_.press(out.button, out.location, serverClock_.seconds(raw->time), doubleClickInterval());
    if (out.type != PointerEvent::Type::moved) out.clickCount = lastCount_;
    auto copy = monitors_;
    for (auto& [token, handler] : copy)
        if (monitors_.count(token)) handler(out);
}

QPointF X11GlobalPointer::cursorPosition() const {
    xcb_connection_t* c = x_->connection();
    auto* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, x_->root()), nullptr);
    if (!p) return {};
    const QPointF at(p->root_x, p->root_y);
    free(p);
    return at;
}

quint64 X11GlobalPointer::modifierFlags() const {
    // The server's own modifier state, whichever program has the focus.
    xcb_connection_t* c = x_->connection();
    auto* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, x_->root()), nullptr);
    if (!p) return 0;
    const quint64 flags = flagsFromMask(p->mask);
    free(p);
    return flags;
}

double X11GlobalPointer::doubleClickInterval() const {
    // Qt reads the desktop's setting (XSettings) where one is published.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    return 0.4;
}

} // namespace tovrika::platform::x11
