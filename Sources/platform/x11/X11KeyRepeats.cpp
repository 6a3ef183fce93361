#include "platform/x11/X11KeyRepeats.h"

#include <algorithm>
// The XKB header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace tovrika::platform::x11 {

X11KeyRepeats::X11KeyRepeats(std::shared_ptr<X11Connection> x) : x_(std::move(x)) {
    perKey_.fill(0xff);
    readControls();
}

void X11KeyRepeats::readControls() {
    xcb_connection_t* c = x_->connection();
    auto* controls = xcb_xkb_get_controls_reply(c, xcb_xkb_get_controls(c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    if (!controls) return;
    repeatOn_ = controls->enabledControls & XCB_XKB_BOOL_CTRL_REPEAT_KEYS;
    delayMs_ = std::max(1, int(controls->repeatDelay));
    intervalMs_ = std::max(1, int(controls->repeatInterval));
    std::copy(std::begin(controls->perKeyRepeat), std::end(controls->perKeyRepeat), perKey_.begin());
    free(controls);
}

int X11KeyRepeats::repeatsFor(qint64 heldMs, int delayMs, int intervalMs) {
    if (heldMs < delayMs) return 0;
    return 1 + int((heldMs - delayMs) / std::max(1, intervalMs));
}

void X11KeyRepeats::key(quint8 code, bool down, bool modifier, quint32 time) {
    if (modifier) return;
    if (repeating_ && (down || repeating_->code == code)) {
        // A press of another key takes the repeat over; the release ends it.
        repeats_ += repeatsFor(qint64(qint32(time - repeating_->time)), delayMs_, intervalMs_);
        repeating_.reset();
    }
    if (down && repeatOn_ && (perKey_[code / 8] >> (code % 8)) & 1) repeating_ = Down{code, time};
}

int X11KeyRepeats::takeRepeats() {
    const int n = repeats_;
    repeats_ = 0;
    return n;
}

} // namespace tovrika::platform::x11
