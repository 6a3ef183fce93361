#include "platform/HelperRecords.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <optional>

namespace tovrika::platform {
namespace {

struct Entry {
    qint64 pid = 0;
    quint64 startTime = 0;
};

// The display names the session: the same user's copies on another display keep their own records.
QString sessionKey() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) return QStringLiteral("no-display");
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return display.replace(unsafe, QStringLiteral("_"));
}

// Helpers are forgotten while the suite ends, when the services may be gone already.
std::optional<ProcessInfo> lookUp(Processes* processes, qint64 pid) {
    return processes ? processes->find(pid) : std::nullopt;
}

std::optional<Entry> identity(Processes* processes, qint64 pid) {
    const std::optional<ProcessInfo> info = lookUp(processes, pid);
    if (!info || info->startTime == 0) return std::nullopt;
    return Entry{pid, info->startTime};
}

bool stillRuns(Processes& processes, const Entry& e) {
    const std::optional<ProcessInfo> info = lookUp(&processes, e.pid);
    return info && info->startTime == e.startTime;
}

QString fileOf(const Entry& copy) {
    return HelperRecords::folder() + QStringLiteral("/%1-%2").arg(copy.pid).arg(copy.startTime);
}

std::optional<Entry> parse(const QString& text, QChar separator) {
    const QStringList parts = text.split(separator);
    if (parts.size() != 2) return std::nullopt;
    bool okPid = false, okStart = false;
    Entry e{parts[0].toLongLong(&okPid), parts[1].toULongLong(&okStart)};
    if (!okPid || !okStart || e.pid <= 1 || e.startTime == 0) return std::nullopt;
    return e;
}

QList<Entry> read(const QString& path) {
    QList<Entry> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (auto e = parse(QString::fromLatin1(line).trimmed(), ' ')) out.append(*e);
    return out;
}

void write(const QString& path, const QList<Entry>& entries) {
    if (entries.isEmpty()) {
        QFile::remove(path);
        return;
    }
    Paths::ensure(HelperRecords::folder());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    for (const Entry& e : entries)
        f.write(QByteArray::number(e.pid) + ' ' + QByteArray::number(e.startTime) + '\n');
    f.commit();
}

std::optional<QString> ownFile(Processes* processes) {
    if (!processes) return std::nullopt;
    const std::optional<Entry> self = identity(processes, processes->currentPid());
    if (!self) return std::nullopt;
    return fileOf(*self);
}

} // namespace

QString HelperRecords::folder() {
    return Paths::runtime() + QStringLiteral("/helpers/") + sessionKey();
}

void HelperRecords::add(Processes* processes, qint64 pid) {
    const std::optional<QString> file = ownFile(processes);
    const std::optional<Entry> child = identity(processes, pid);
    if (!file || !child) return;
    QList<Entry> entries = read(*file);
    entries.append(*child);
    write(*file, entries);
}

void HelperRecords::remove(Processes* processes, qint64 pid) {
    const std::optional<QString> file = ownFile(processes);
    if (!file) return;
    QList<Entry> entries = read(*file);
    entries.removeIf([pid](const Entry& e) { return e.pid == pid; });
    write(*file, entries);
}

QList<qint64> HelperRecords::recordedByThisCopy(Processes* processes) {
    QList<qint64> out;
    if (const std::optional<QString> file = ownFile(processes))
        for (const Entry& e : read(*file))
            out.append(e.pid);
    return out;
}

QList<ProcessInfo> HelperRecords::takeLeftBehind(Processes& processes) {
    QList<ProcessInfo> out;
    const QDir dir(folder());
    for (const QString& name : dir.entryList(QDir::Files)) {
        const std::optional<Entry> copy = parse(name, '-');
        // A copy that still runs keeps its helpers, whichever edition starts now.
        if (!copy || stillRuns(processes, *copy)) continue;
        const QString path = dir.filePath(name);
        for (const Entry& e : read(path)) {
            std::optional<ProcessInfo> info = processes.find(e.pid);
            if (info && info->startTime == e.startTime && info->uid == processes.currentUid())
                out.append(*info);
        }
        QFile::remove(path);
    }
    return out;
}

} // namespace tovrika::platform
