#pragma once
// One ordered list of the calls that reached the recording doubles. Doubles that share a log keep
// the order of calls across subsystems, which start-up and switchboard tests check.
#include <QStringList>
#include <memory>

namespace tovrika::test {

struct CallLog {
    QStringList calls;
    bool contains(const QString& call) const { return calls.contains(call); }
    int count(const QString& call) const { return int(calls.count(call)); }
};

// The base of every recording double: appends to its log, its own unless one is shared.
class Recorder {
public:
    explicit Recorder(std::shared_ptr<CallLog> log)
        : log(log ? std::move(log) : std::make_shared<CallLog>()) {}
    std::shared_ptr<CallLog> log;

protected:
    void record(const QString& call) { log->calls << call; }
    static QString boolean(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
};

} // namespace tovrika::test

// Helpers for the doubles' one-line overrides.
#define TOVRIKA_RECORD(name)                                                                                 \
    void name() override {                                                                                   \
        record(QStringLiteral(#name));                                                                       \
    }
#define TOVRIKA_RECORD_BOOL(name)                                                                            \
    void name(bool v) override {                                                                             \
        record(QStringLiteral(#name "(%1)").arg(boolean(v)));                                                \
    }
