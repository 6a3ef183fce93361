#include "app/StartupCleanup.h"
#include "platform/Bundle.h"
#include "platform/FileReplacement.h"
#include "platform/HelperRecords.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/SessionInstances.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace tovrika {
namespace {

// Bytes a file or folder takes, counting a folder's contents.
qint64 sizeOf(const QFileInfo& info) {
    if (!info.isDir() || info.isSymLink()) return info.size();
    qint64 total = 0;
    QDirIterator it(info.absoluteFilePath(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        total += it.nextFileInfo().size();
    return total;
}

void checkItem(const QString& path, const QDateTime& cutoff, qint64& total) {
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid() || modified >= cutoff) return;
    total += sizeOf(info);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

StartupCleanup::StartupCleanup(platform::Processes& processes, const platform::Bundle& bundle,
                               platform::Workspace& workspace, platform::Scheduler& scheduler,
                               platform::SessionInstances* instances)
    : processes_(processes), bundle_(bundle), workspace_(workspace), scheduler_(scheduler),
      instances_(instances) {}

bool StartupCleanup::isSpeechHelper(const platform::ProcessInfo& process) {
    // The executable itself, not words anywhere in the arguments: an unrelated program may carry
    // those in its command line. A helper whose file was replaced by an update reads "(deleted)".
    QString exe = process.executablePath;
    if (exe.isEmpty()) exe = process.command.section(' ', 0, 0);
    if (exe.endsWith(" (deleted)")) exe.chop(int(sizeof(" (deleted)") - 1));
    return exe.endsWith(QStringLiteral("/Tovrika.app/") + speechHelperPath);
}

// Only the helpers that this session's ended copies wrote down, each still the same process and
// still the helper executable: a scan of the machine would also find the helpers of the same
// user's copies on other displays.
void StartupCleanup::killOrphanedHelpers() {
    int killed = 0;
    for (const platform::ProcessInfo& p : platform::HelperRecords::takeLeftBehind(processes_)) {
        if (!isSpeechHelper(p)) continue;
        if (processes_.terminate(p.pid, true)) ++killed;
    }
    if (killed > 0) platform::log(QString("Tovrika cleanup: ended %1 orphaned speech helpers").arg(killed));
}

// An earlier copy is the owner of the edition's name on this session's bus, never a process found
// elsewhere on the machine: the same user's copies on another display are left alone.
void StartupCleanup::terminateOtherInstances() {
    const qint64 own = processes_.currentPid();
    const QString identifier = bundle_.identifier();
    if (identifier.isEmpty() || !instances_) return;
    const std::optional<qint64> other = instances_->owner(identifier);
    // This copy queues for the name; it gets it when the earlier one has gone.
    instances_->claim(identifier);
    if (!other || *other == own) return;
    workspace_.terminate(*other);
    platform::log(QStringLiteral("Tovrika cleanup: ended the earlier copy of the application"));
    // The services outlive the timer (they go with the world, which takes its scheduler along);
    // this object may not.
    scheduler_.after(terminationGrace,
                     [identifier, pid = *other, instances = instances_, processes = &processes_] {
                         if (instances->owner(identifier) == pid) processes->terminate(pid, true);
                     });
}

void StartupCleanup::removeStaleTempFiles() {
    const QString tmp = platform::Paths::temporary();
    const QDateTime cutoff = scheduler_.currentDateTime().addSecs(-qint64(staleAge));
    qint64 total = 0;
    checkItem(tmp + "/OstrevanTovrika-update.pkg", cutoff, total);
    checkItem(tmp + "/Tovrika-paste", cutoff, total);
    const QFileInfoList entries = QDir(tmp).entryInfoList(
        {"tovrika-dict-*"}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries)
        checkItem(e.absoluteFilePath(), cutoff, total);
    if (total > 0)
        platform::log(QString("Tovrika cleanup: freed %1 MB in the temporary folder").arg(total / 1048576));
    // A settings writer killed half-way left its new file beside the settings, clipboard texts
    // and all; one that another running copy is writing now is held and stays.
    const int unfinished = platform::FileReplacement::removeAbandoned(platform::Paths::preferences());
    if (unfinished > 0)
        platform::log(QString("Tovrika cleanup: removed %1 unfinished settings files").arg(unfinished));
}

void StartupCleanup::tightenPrivateStores() {
    int changed = 0;
    for (const QString& store : platform::Paths::privateStores())
        changed += platform::Paths::tightenPrivate(store);
    if (changed > 0)
        platform::log(QString("Tovrika cleanup: %1 stored files and folders made private to this account")
                          .arg(changed));
}

} // namespace tovrika
