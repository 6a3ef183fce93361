#pragma once
// Code-field focus across the programs of one display: a window says it with a property of its own
// (_TOVRIKA_CODE_FOCUS), and the answer for the active window is kept from the server's notices of
// the root's active window and of that window's properties, so a key costs no request.
#include "platform/CodeFields.h"
#include "platform/x11/X11Connection.h"

#include <memory>

namespace tovrika::platform::x11 {

class X11CodeFields : public CodeFields {
public:
    // A connection of its own: the windows it watches get only this connection's event mask.
    explicit X11CodeFields(std::unique_ptr<X11Connection> x);
    ~X11CodeFields() override;
    X11CodeFields(const X11CodeFields&) = delete;
    X11CodeFields& operator=(const X11CodeFields&) = delete;

    void setCodeFocus(quint64 window, bool inCodeField) override;
    bool activeWindowHasCodeFocus() const override { return activeHasCodeFocus_; }

private:
    void onEvent(const xcb_generic_event_t* e);
    void readActiveWindow();
    bool readCodeFocus(xcb_window_t window);
    std::unique_ptr<X11Connection> x_;
    int handler_ = 0;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    xcb_window_t active_ = XCB_NONE;
    bool activeHasCodeFocus_ = false;
};

} // namespace tovrika::platform::x11
