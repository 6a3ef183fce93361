#pragma once
// Which windows have their keyboard focus in a field where the user types code for the suite (a
// calculator formula, the console line). Every copy of the program says so of its own windows, and
// the layout switcher asks about the active window whichever copy owns it: the stand-alone
// calculator runs beside the suite and the switcher-only edition, whose switcher would otherwise
// turn "r = 3" into Russian there.
#include <QtGlobal>

namespace tovrika::platform {

class CodeFields {
public:
    virtual ~CodeFields() = default;
    // Says whether the focus inside this program's top-level `window` (its native id) is in a code
    // field. It stays said while the window is inactive, until it is said again or the window goes.
    virtual void setCodeFocus(quint64 window, bool inCodeField) = 0;
    // True while the active window, of whichever program, has said its focus is in a code field.
    // Answered from memory, since it is asked for every key.
    virtual bool activeWindowHasCodeFocus() const = 0;
};

} // namespace tovrika::platform
