#pragma once
#include <QString>

namespace tovrika::platform {

// The system log. Lines carry their component prefix already ("Tovrika: ...").
class Log {
public:
    virtual ~Log() = default;
    virtual void write(const QString& line) = 0;
};

// Writes through the installed Log service, or stderr when none is installed.
void log(const QString& line);

} // namespace tovrika::platform
