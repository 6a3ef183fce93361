#include "calculator/tools/ShellCore.h"

#include <QDir>
#include <QStringDecoder>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <pwd.h>
#include <thread>
#include <vector>

namespace tovrika {

// ---------------------------------------------------------------- transcript

bool ShellTranscript::append(const QString& piece, Kind kind) {
    if (piece.isEmpty()) return false;
    text_ += piece;
    if (!runs_.empty() && runs_.back().kind == kind)
        runs_.back().length += piece.size();
    else
        runs_.push_back({piece.size(), kind});
    if (text_.size() <= capLimit) return false;
    qsizetype cut = text_.size() - capKeep;
    // Never keep the second half of a surrogate pair without its first.
    if (text_[cut].isLowSurrogate() && text_[cut - 1].isHighSurrogate()) ++cut;
    cutFront(cut);
    return true;
}

void ShellTranscript::cutFront(qsizetype units) {
    text_.remove(0, units);
    std::size_t first = 0;
    while (first < runs_.size() && units >= runs_[first].length)
        units -= runs_[first++].length;
    runs_.erase(runs_.begin(), runs_.begin() + std::ptrdiff_t(first));
    if (!runs_.empty()) runs_.front().length -= units;
}

void ShellTranscript::clear() {
    text_.clear();
    runs_.clear();
}

// ---------------------------------------------------------------- output

namespace {

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> ShellOutputDecoder::add(const QByteArray& bytes) {
    pending_ += bytes;
    if (pending_.isEmpty()) return std::nullopt;
    if (auto text = strictUtf8(pending_)) {
        pending_.clear();
        return text;
    }
    if (pending_.size() > holdLimit) return flush();
    return std::nullopt;
}

QString ShellOutputDecoder::flush() {
    QString text = QString::fromUtf8(pending_);
    pending_.clear();
    return text;
}

// ---------------------------------------------------------------- history

ShellHistory::ShellHistory(QStringList lines) : lines_(std::move(lines)) {
    while (lines_.size() > maxLines)
        lines_.removeFirst();
    index = int(lines_.size());
}

void ShellHistory::add(const QString& line) {
    if (lines_.isEmpty() || lines_.last() != line) lines_ << line;
    while (lines_.size() > maxLines)
        lines_.removeFirst();
    index = int(lines_.size());
}

// ---------------------------------------------------------------- paths

namespace {

bool horizontalSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString ShellPaths::trimmed(const QString& line) {
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && horizontalSpace(line[from]))
        ++from;
    while (to > from && horizontalSpace(line[to - 1]))
        --to;
    return line.mid(from, to - from);
}

std::optional<QString> ShellPaths::cdArgument(const QString& t) {
    if (t == QLatin1String("cd")) return QString();
    if (t.startsWith(QLatin1String("cd "))) return trimmed(t.mid(2));
    return std::nullopt;
}

std::optional<QString> ShellPaths::userHome(const QString& name) {
    const QByteArray local = name.toLocal8Bit();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(local.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_dir);
}

std::optional<QString> ShellPaths::cdTarget(const QString& argument, const QString& cwd,
                                            const QString& home) {
    QString a = argument;
    for (QChar quote : {QLatin1Char('"'), QLatin1Char('\'')})
        if (a.size() >= 2 && a.startsWith(quote) && a.endsWith(quote)) a = a.mid(1, a.size() - 2);
    QString target;
    if (a.isEmpty() || a == QLatin1String("~")) {
        target = home;
    } else if (a.startsWith(QLatin1String("~/"))) {
        target = home + a.mid(1);
    } else if (a.startsWith(QLatin1Char('~'))) {
        // "~name" is that user's home, as the shell reads it, not a sibling of ours.
        const qsizetype slash = a.indexOf(QLatin1Char('/'));
        const QString user = a.mid(1, slash < 0 ? -1 : slash - 1);
        const auto userDir = userHome(user);
        if (!userDir) return std::nullopt;
        target = *userDir + (slash < 0 ? QString() : a.mid(slash));
    } else if (a.startsWith(QLatin1Char('/'))) {
        target = a;
    } else {
        target = cwd + QLatin1Char('/') + a;
    }
    return QDir::cleanPath(target);
}

QString ShellPaths::abbreviated(const QString& cwd, const QString& home) {
    if (!home.isEmpty() && home != QLatin1String("/")) {
        if (cwd == home) return QStringLiteral("~");
        if (cwd.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + cwd.mid(home.size());
    }
    return cwd;
}

QString ShellPaths::prompt(const QString& cwd, const QString& home) {
    return abbreviated(cwd, home) + QStringLiteral(" $");
}

// ---------------------------------------------------------------- jobs

namespace {

struct ProcStat {
    char state = 0;
    long long group = 0;
    long long session = 0;
};

// Fields 3, 5 and 6 of /proc/<pid>/stat; the command name before them may hold anything, so
// the fields are read from its closing parenthesis on.
bool readStat(const char* pid, ProcStat& out) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE* f = std::fopen(path, "re");
    if (!f) return false;
    char buf[1024];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* close = nullptr;
    for (const char* p = buf; *p; ++p)
        if (*p == ')') close = p;
    if (!close) return false;
    long long parent = 0;
    return std::sscanf(close + 1, " %c %lld %lld %lld", &out.state, &parent, &out.group, &out.session) == 4;
}

void signalAll(const std::vector<qint64>& sessions, const std::vector<qint64>& members, int signal) {
    // The groups at once (a process forked meanwhile is in its parent's group), then the members
    // that moved to groups of their own within the sessions.
    for (qint64 s : sessions)
        ::kill(pid_t(-s), signal);
    for (qint64 pid : members)
        ::kill(pid_t(pid), signal);
}

// Live processes of the sessions, each with the session it belongs to.
std::vector<std::pair<qint64, qint64>> scan(const std::vector<qint64>& sessions) {
    std::vector<std::pair<qint64, qint64>> found;
    if (sessions.empty()) return found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (const dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        ProcStat st;
        if (!readStat(e->d_name, st) || st.state == 'Z' || st.state == 'X') continue;
        for (qint64 s : sessions)
            if (st.session == s || st.group == s) {
                found.emplace_back(std::atoll(e->d_name), s);
                break;
            }
    }
    ::closedir(proc);
    return found;
}

} // namespace

std::vector<qint64> ShellJobs::members(const std::vector<qint64>& sessions) {
    std::vector<qint64> pids;
    for (const auto& [pid, session] : scan(sessions))
        pids.push_back(pid);
    return pids;
}

void ShellJobs::add(qint64 session) {
    if (session > 0 && std::find(sessions_.begin(), sessions_.end(), session) == sessions_.end())
        sessions_.push_back(session);
}

void ShellJobs::prune() {
    const auto live = scan(sessions_);
    std::erase_if(sessions_, [&](qint64 s) {
        return std::none_of(live.begin(), live.end(), [s](const auto& m) { return m.second == s; });
    });
}

void ShellJobs::endAll(int graceMs) {
    prune();
    if (sessions_.empty()) return;
    std::vector<qint64> left = members(sessions_);
    signalAll(sessions_, left, SIGHUP);
    signalAll(sessions_, left, SIGCONT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        left = members(sessions_);
    }
    if (!left.empty()) signalAll(sessions_, left, SIGKILL);
    sessions_.clear();
}

} // namespace tovrika
