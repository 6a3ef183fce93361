#include "platform/x11/X11ModifierFlags.h"
#include "platform/Event.h"

#include <xcb/xproto.h>

namespace tovrika::platform::x11 {

quint64 flagsForModifierState(quint32 state) {
    quint64 f = 0;
    if (state & XCB_MOD_MASK_SHIFT) f |= EventFlags::Shift;
    if (state & XCB_MOD_MASK_LOCK) f |= EventFlags::CapsLock;
    if (state & XCB_MOD_MASK_CONTROL) f |= EventFlags::Control;
    if (state & XCB_MOD_MASK_1) f |= EventFlags::Option;
    if (state & XCB_MOD_MASK_4) f |= EventFlags::Command;
    return f;
}

quint16 modifierStateForFlags(quint64 flags) {
    quint16 m = 0;
    if (flags & EventFlags::Shift) m |= XCB_MOD_MASK_SHIFT;
    if (flags & EventFlags::CapsLock) m |= XCB_MOD_MASK_LOCK;
    if (flags & EventFlags::Control) m |= XCB_MOD_MASK_CONTROL;
    if (flags & EventFlags::Option) m |= XCB_MOD_MASK_1;
    if (flags & EventFlags::Command) m |= XCB_MOD_MASK_4;
    return m;
}

} // namespace tovrika::platform::x11
