#pragma once
// The repeats the server types for a held key, which no raw event shows: the server repeats the
// last key pressed on the core keyboard, from whatever device, while it is down, once it has been
// down for the repeat delay, every repeat interval. The keys' own server times tell how long that
// was, so a tap can learn that the program got more characters than the keys it saw.
#include "platform/x11/X11Connection.h"

#include <QtGlobal>
#include <array>
#include <memory>
#include <optional>

namespace tovrika::platform::x11 {

class X11KeyRepeats {
public:
    explicit X11KeyRepeats(std::shared_ptr<X11Connection> x);
    // Reads the server's repeat controls again (at start and at each of its controls notices).
    void readControls();
    // A key event the core keyboard handled at server time `time`; `modifier` for a modifier key,
    // which neither repeats nor stops another key's repeat.
    void key(quint8 code, bool down, bool modifier, quint32 time);
    // How many repeats the server has typed since the last call; zero again after it.
    int takeRepeats();

    // How many repeats a key down for `heldMs` gets: none before the delay, one at it, and one
    // each interval after.
    static int repeatsFor(qint64 heldMs, int delayMs, int intervalMs);

private:
    std::shared_ptr<X11Connection> x_;
    bool repeatOn_ = true;
    int delayMs_ = 660;
    int intervalMs_ = 40;
    std::array<quint8, 32> perKey_{}; // the keys that repeat, a bit each
    struct Down {
        quint8 code;
        quint32 time;
    };
    std::optional<Down> repeating_; // the key the server repeats while it stays down
    int repeats_ = 0;
};

} // namespace tovrika::platform::x11
