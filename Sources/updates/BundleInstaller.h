#pragma once
// Installs a checked update archive over the running bundle on Linux: unpacks it beside the bundle,
// swaps the two by rename, and leaves a watcher process of our own that keeps the old bundle until
// the new one reports that it started, and puts the old one back when it does not.
// The archive (gzip tar holding "<Name>.app/…") is read by our own bounded reader into
// "<bundle>.new-XXXXXX", removed on every refusal: absolute names, "..", NUL bytes, paths over 32
// pieces, names or link targets over the system's path limit, entries through links, hard links
// and devices refuse it whole. A pax "size" record gives the entry's length, as other readers take
// it. Links are made last, once each has been followed through the archive's other links (at most
// 40 links in all, as the system follows) to a place inside the bundle; each link is followed once
// and each piece of a path costs its own length, so the work stays in proportion to the archive.
// It must hold the executable and an Info.plist (a file of the bundle, at most 1 MiB) of the feed's
// version. The unpack runs off the main thread (UpdateManager's worker).
#include <QString>
#include <atomic>
#include <optional>

namespace tovrika {

struct BundleInstaller {
    BundleInstaller() = delete;
    // The flag of the watcher mode of our own executable:
    // "--update-watch <bundle> <seconds> <pid of the old process>".
    static constexpr const char* watchFlag = "--update-watch";
    // Set for the new bundle's process: the descriptor it writes to once its event loop runs.
    static constexpr const char* confirmFdVariable = "TOVRIKA_UPDATE_CONFIRM_FD";
    // Unpacked archives larger than this, or with more entries, are refused.
    static constexpr qint64 maxUnpackedBytes = 4LL << 30;
    // Entries, counting the folders made on the way to them.
    static constexpr int maxEntries = 200000;
    // The link targets are kept until the links are made; together they may hold this much.
    static constexpr qint64 maxLinkBytes = 64LL << 20;
    // Paths with more pieces than this (the top folder counts) are refused.
    static constexpr int maxDepth = 32;
    // A link whose opening follows more links than this (itself included) is refused, as the system
    // refuses to open it.
    static constexpr int maxLinkHops = 40;
    // The Info.plist is read whole.
    static constexpr qint64 maxInfoBytes = 1 << 20;

    // True when the file starts like a gzip-compressed archive.
    static bool isArchive(const QString& path);
    // Unpacks a gzip-compressed tar archive into the existing, empty folder `target`. Only regular
    // files, folders and relative symbolic links are taken, every entry must lie under `topName`
    // and at most maxDepth pieces deep, and every link, followed through the other links of the
    // archive, must lead to a place under `topName`; anything else (absolute names, "..", NUL
    // bytes, links out, hard links, devices, fifos) refuses the whole archive. The links are made
    // last. False with `why` on refusal, and when `stop` is set; the caller removes `target`.
    static bool unpack(const QString& archive, const QString& target, const QString& topName, QString* why,
                       const std::atomic<bool>* stop = nullptr);
    // Unpacks into a new sibling folder of `bundlePath` and checks that it holds the bundle's
    // executable and an Info.plist of `version`. Returns the unpacked bundle's path; on refusal the
    // sibling folder is gone. Takes time in proportion to the archive: run it off the main thread.
    static std::optional<QString> prepare(const QString& archive, const QString& bundlePath,
                                          const QString& version, QString* why,
                                          const std::atomic<bool>* stop = nullptr);
    // Moves `bundlePath` to oldPath(bundlePath) and `staged` into its place; undone when the
    // second rename fails. The staging folder is removed.
    static bool swap(const QString& staged, const QString& bundlePath, QString* why);
    // Puts the old bundle back (the new one is deleted).
    static bool rollBack(const QString& bundlePath, QString* why);
    static QString oldPath(const QString& bundlePath) { return bundlePath + QStringLiteral(".old"); }
    // The bundle's executable named by its Info.plist, else the bundle's base name.
    static QString executablePath(const QString& bundlePath);

    // The watcher: waits until `oldPid` (when > 0) has ended, starts the bundle's executable with
    // `confirmFdVariable` set, waits up to `timeoutSeconds` for its word, then deletes the old bundle; when
    // the new process ends or stays silent instead, stops it, rolls back and starts the old one. Returns the
    // exit status.
    static int watch(const QString& bundlePath, double timeoutSeconds, qint64 oldPid);
    // In a process started by the watcher: says that it is up. Does nothing otherwise.
    static void confirmStarted();
};

} // namespace tovrika
