#include "platform/Log.h"

#include <QLoggingCategory>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

namespace tovrika::platform {

namespace {

// One category per folder of Sources/; the names must outlive their categories, so literals.
constexpr std::pair<std::string_view, const char*> kFolderCategories[] = {
    {"api", "tovrika.api"},
    {"app", "tovrika.app"},
    {"calculator", "tovrika.calculator"},
    {"capture", "tovrika.capture"},
    {"clipboard", "tovrika.clipboard"},
    {"desktop", "tovrika.desktop"},
    {"dictation", "tovrika.dictation"},
    {"help", "tovrika.help"},
    {"keyboard", "tovrika.keyboard"},
    {"platform", "tovrika.platform"},
    {"settings", "tovrika.settings"},
    {"shell", "tovrika.shell"},
    {"startmenu", "tovrika.startmenu"},
    {"taskbar", "tovrika.taskbar"},
    {"ui", "tovrika.ui"},
    {"updates", "tovrika.updates"},
    {"webapp", "tovrika.webapp"},
    {"windows", "tovrika.windows"},
};
constexpr auto kCategoryCount = std::size(kFolderCategories);

// Made on first use and never freed: lines are still logged while statics are torn down at exit.
QLoggingCategory* const* categories() {
    static QLoggingCategory* const* table = [] {
        auto** made = new QLoggingCategory*[kCategoryCount + 1];
        for (size_t i = 0; i < kCategoryCount; ++i)
            made[i] = new QLoggingCategory(kFolderCategories[i].second);
        made[kCategoryCount] = new QLoggingCategory("tovrika");
        return made;
    }();
    return table;
}

// The folder right under the last "Sources/" of the path; empty when there is none.
std::string_view sourceFolder(std::string_view file) {
    constexpr std::string_view root = "Sources/";
    size_t at = file.rfind("/Sources/");
    if (at != std::string_view::npos)
        at += 1 + root.size();
    else if (file.starts_with(root))
        at = root.size();
    else
        return {};
    const std::string_view rest = file.substr(at);
    const size_t slash = rest.find('/');
    return slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
}

// The log the free functions write to. Never freed, like the categories: lines are still logged
// while statics are torn down at exit. Held weakly, so that once the world owning the log has gone
// the lines go to stderr rather than into a log nobody reads.
struct ProcessLog {
    std::mutex mutex;
    std::weak_ptr<Log> log;
};

ProcessLog& processLog() {
    static ProcessLog* const held = new ProcessLog;
    return *held;
}

std::shared_ptr<Log> currentLog() {
    ProcessLog& p = processLog();
    std::lock_guard lock(p.mutex);
    return p.log.lock();
}

bool enabled(const std::source_location& where) {
    return logCategoryOf(where.file_name()).isDebugEnabled();
}

} // namespace

const QLoggingCategory& logCategoryOf(std::string_view sourceFile) {
    const std::string_view folder = sourceFolder(sourceFile);
    for (size_t i = 0; i < kCategoryCount; ++i)
        if (kFolderCategories[i].first == folder) return *categories()[i];
    return *categories()[kCategoryCount];
}

bool Log::firstTimeFor(const QString& key) {
    std::lock_guard lock(onceMutex_);
    if (loggedOnce_.contains(key)) return false;
    loggedOnce_.insert(key);
    return true;
}

void Log::forget(const QString& key) {
    std::lock_guard lock(onceMutex_);
    loggedOnce_.remove(key);
}

void setProcessLog(const std::shared_ptr<Log>& log) {
    ProcessLog& p = processLog();
    std::lock_guard lock(p.mutex);
    p.log = log;
}

void log(const QString& line, const std::source_location& where) {
    if (!enabled(where)) return;
    if (auto l = currentLog()) {
        l->write(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void logToService(const QString& line, const std::source_location& where) {
    if (!enabled(where)) return;
    if (auto l = currentLog()) l->write(line);
}

void logOnce(const QString& key, const QString& line, const std::source_location& where) {
    if (!enabled(where)) return;
    if (auto l = currentLog()) {
        if (l->firstTimeFor(key)) l->write(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void forgetLoggedOnce(const QString& key) {
    if (auto l = currentLog()) l->forget(key);
}

} // namespace tovrika::platform
