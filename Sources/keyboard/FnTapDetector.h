#pragma once
#include <QtGlobal>
#include <functional>

namespace tovrika {

// Fires the moment the held modifiers become exactly Fn+Control, once per entry into that chord.
class FnTapDetector {
public:
    using Action = std::function<void()>;
    void flagsChanged(quint64 flags, const Action& onTrigger);

    bool latched = false;
};

} // namespace tovrika
