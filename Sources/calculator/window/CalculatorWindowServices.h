#pragma once
// What a calculator window asks of the program around it, found in the service registry; each
// is optional and a window does without it.
#include <QString>

namespace tovrika {

// Function-graph windows, for the keypad's graph key.
class GraphWindowOpener {
public:
    virtual ~GraphWindowOpener() = default;
    // Opens a new graph window plotting this expression in x.
    virtual void openGraphWindow(const QString& expression) = 0;
};

} // namespace tovrika
