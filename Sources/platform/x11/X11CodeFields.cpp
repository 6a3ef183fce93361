#include "platform/x11/X11CodeFields.h"

#include <cstdlib>

namespace tovrika::platform::x11 {

X11CodeFields::X11CodeFields(std::unique_ptr<X11Connection> x) : x_(std::move(x)) {
    property_ = x_->atom("_TOVRIKA_CODE_FOCUS");
    handler_ = x_->addEventHandler([this](const xcb_generic_event_t* e) { onEvent(e); });
    readActiveWindow();
}

X11CodeFields::~X11CodeFields() {
    x_->removeEventHandler(handler_);
}

void X11CodeFields::setCodeFocus(quint64 window, bool inCodeField) {
    xcb_connection_t* c = x_->connection();
    const auto id = xcb_window_t(window);
    if (inCodeField) {
        const uint32_t yes = 1;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property_, XCB_ATOM_CARDINAL, 32, 1, &yes);
    } else {
        xcb_delete_property(c, id, property_);
    }
    x_->flush();
}

void X11CodeFields::onEvent(const xcb_generic_event_t* e) {
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (p->window == x_->root() && p->atom == x_->ewmh()->_NET_ACTIVE_WINDOW)
        readActiveWindow();
    else if (p->window == active_ && active_ != XCB_NONE && p->atom == property_)
        activeHasCodeFocus_ = p->state == XCB_PROPERTY_NEW_VALUE && readCodeFocus(active_);
}

void X11CodeFields::readActiveWindow() {
    xcb_ewmh_connection_t* ewmh = x_->ewmh();
    xcb_window_t window = XCB_NONE;
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, x_->screenNumber()), &window,
                                          nullptr))
        window = XCB_NONE;
    if (window != active_) {
        xcb_connection_t* c = x_->connection();
        // Only the active window's property changes are heard; one that has gone answers an error,
        // which nobody reads.
        if (active_ != XCB_NONE) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(c, active_, XCB_CW_EVENT_MASK, &none);
        }
        active_ = window;
        // Heard before the property is read, so a change between the two is not missed.
        if (active_ != XCB_NONE) {
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, active_, XCB_CW_EVENT_MASK, &mask);
        }
    }
    activeHasCodeFocus_ = active_ != XCB_NONE && readCodeFocus(active_);
}

bool X11CodeFields::readCodeFocus(xcb_window_t window) {
    xcb_connection_t* c = x_->connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    bool yes = false;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        yes = *static_cast<const uint32_t*>(xcb_get_property_value(reply)) != 0;
    free(reply);
    return yes;
}

} // namespace tovrika::platform::x11
