#pragma once
// X11 modifier state bits as event flags, and back; the keyboard and the pointer taps share them.
#include <QtGlobal>

namespace tovrika::platform::x11 {

quint64 flagsForModifierState(quint32 state);
quint16 modifierStateForFlags(quint64 flags);

} // namespace tovrika::platform::x11
