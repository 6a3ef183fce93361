#pragma once
#include <QSet>
#include <QString>
#include <mutex>

namespace tovrika::platform {

// The system log. Lines carry their component prefix already ("Tovrika: ...").
class Log {
public:
    virtual ~Log() = default;
    virtual void write(const QString& line) = 0;

    // The keys logOnce has written to this log: true the first time `key` comes (and records it).
    bool firstTimeFor(const QString& key);
    void forget(const QString& key);

private:
    std::mutex onceMutex_;
    QSet<QString> loggedOnce_;
};

// Writes through the installed Log service, or stderr when none is installed.
void log(const QString& line);

// Logs `line` the first time `key` comes in the installed world and drops it on later calls with
// the same key, for facts that hold for a whole run and would otherwise repeat on every retry.
// With no log installed every line goes to stderr.
void logOnce(const QString& key, const QString& line);
// The fact of `key` stopped holding: its next logOnce is written again.
void forgetLoggedOnce(const QString& key);

} // namespace tovrika::platform
