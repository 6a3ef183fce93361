#pragma once
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>
#include <source_location>
#include <string_view>

class QLoggingCategory;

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

// Every line belongs to the subsystem whose source file logs it: "tovrika.<folder>" for a file
// under Sources/<folder>/, "tovrika" for any other. Its debug level decides whether the line is
// written, so QT_LOGGING_RULES="tovrika.*.debug=false;tovrika.taskbar.debug=true" keeps only the
// taskbar's lines.
const QLoggingCategory& logCategoryOf(std::string_view sourceFile);

// The log that the functions below write to, set by whoever installs a world's services (the
// program's installer, a simulated world, a test with a log of its own); nullptr for none. It is
// held weakly: once nothing else keeps that log, lines are written as with none set.
void setProcessLog(const std::shared_ptr<Log>& log);

// Writes through the process log, or stderr when none is set.
void log(const QString& line, const std::source_location& where = std::source_location::current());
// Writes through the process log and drops the line when none is set.
void logToService(const QString& line, const std::source_location& where = std::source_location::current());

// Logs `line` the first time `key` comes to the process log and drops it on later calls with
// the same key, for facts that hold for a whole run and would otherwise repeat on every retry.
// With no log set every line goes to stderr.
void logOnce(const QString& key, const QString& line,
             const std::source_location& where = std::source_location::current());
// The fact of `key` stopped holding: its next logOnce is written again.
void forgetLoggedOnce(const QString& key);

} // namespace tovrika::platform
