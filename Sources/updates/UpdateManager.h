#pragma once
// Keeps the menu-bar editions up to date: a daily check of the version feed, the user's "Check for
// updates…", the package download with its checks, and the hand-over to the system's installer.
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "updates/UpdateFeed.h"
#include "updates/UpdateNetwork.h"
#include "updates/UpdatePrompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace tovrika {

class Settings;

class UpdateManager {
    Q_DECLARE_TR_FUNCTIONS(tovrika::UpdateManager)
public:
    static constexpr double firstCheckDelay = 15;
    static constexpr double checkInterval = 86400;
    static constexpr double feedTimeout = 15;
    // A download that receives nothing for this long fails.
    static constexpr double downloadIdleTimeout = 60;
    static constexpr double quitDelayAfterInstaller = 2.0;
    // A package larger than this is refused, whatever the feed or the server says.
    static constexpr qint64 maxPackageBytes = 1LL << 30;
    // How long the new version has to report that it started before the old one is put back.
    static constexpr double defaultConfirmTimeout = 60;
    // Setting that overrides it (a number of seconds in the application's defaults).
    static constexpr const char* confirmTimeoutKey = "updateConfirmTimeout";
    // The system installer that takes a flat installer package. A gzip-compressed bundle archive
    // is installed over the running bundle instead (BundleInstaller).
    static constexpr const char* installerProgram =
        "/System/Library/CoreServices/Installer.app/Contents/MacOS/Installer";

    // Without defaults the confirmation waits its default time; without an application host the
    // manager neither comes to the front nor quits for the installer.
    UpdateManager(Settings& settings, platform::Scheduler& scheduler, platform::Processes& processes,
                  platform::Bundle& bundle, platform::Defaults* defaults,
                  platform::ApplicationHost* application);
    ~UpdateManager();

    // Arms the check 15 s from now and the daily one. A second call does nothing.
    void start();
    // The user's check: tells the result in every case.
    void checkNow();
    // Where questions, alerts and the download window go. Without prompts, offers are declined
    // and alerts logged.
    void setPrompts(std::shared_ptr<UpdatePrompts> prompts);

    bool isStarted() const { return timer_.has_value(); }
    bool isBusy() const { return current_ != nullptr || install_ != nullptr; }
    // Lowers the package size limit (tests serve small packages).
    void setPackageSizeLimit(qint64 bytes) { packageLimit_ = bytes; }

    // The private folder that holds downloads, created on demand with owner-only access.
    static QString packageFolder();
    // The edition's package file in that folder.
    static QString packagePath();
    // A flat installer package ("xar!" and more than 4 bytes) or a gzip-compressed archive whose SHA-256
    // equals `expectedSha` (hex, any case). A missing digest never passes.
    static bool verifyPackage(const QString& path, const QString& expectedSha);

private:
    struct Download;
    struct Install;

    void checkInBackground();
    void fetchManifest(std::function<void(std::optional<UpdateInfo>)> completion);
    void offer(const UpdateInfo& info, bool userInitiated);
    void download(const UpdateInfo& info, bool silent);
    // A second request while a download runs: a silent one shows itself to the user who asks.
    void showRunningDownload(bool silent);
    // Sends the running download's request and follows its reply.
    void startRequest(const QUrl& url);
    void cancel();
    void fail(quint64 id, const QString& message);
    void report(bool silent, const QString& message);
    void onReadyRead(quint64 id);
    bool exceedsLimits(const Download& d) const;
    void onFinished(quint64 id);
    void finishVerified(quint64 id);
    void offerInstall(const QString& pkg, const UpdateInfo& info);
    void runInstaller(const QString& pkg, const UpdateInfo& info, const QString& expectedSha,
                      std::unique_ptr<UpdateProgress> progress);
    // Replaces the running bundle with the archive's and leaves a watcher that confirms or rolls
    // back, then quits. The archive is unpacked on a thread of its own; failures are reported.
    void installBundle(const QString& pkg, const QString& version, std::shared_ptr<UpdateProgress> progress);
    // On the main thread, once the archive is unpacked (or refused).
    void finishBundleInstall();
    void quitSoon(std::shared_ptr<UpdateProgress> progress);
    void armIdleTimer(quint64 id);
    void endDownload();
    void activate();
    UpdatePrompts* prompts();

    Settings& settings_;
    platform::Scheduler& scheduler_;
    platform::Processes& processes_;
    platform::Bundle& bundle_;
    platform::Defaults* defaults_;
    platform::ApplicationHost* application_;
    // Before the download: its reply belongs to the network's manager.
    UpdateNetwork network_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::optional<platform::TimerId> timer_;
    std::shared_ptr<UpdatePrompts> prompts_;
    std::unique_ptr<Download> current_;
    std::unique_ptr<Install> install_;
    // Asks the unpacking thread to stop; the destructor waits for it.
    std::atomic<bool> stopInstall_{false};
    quint64 nextId_ = 1;
    qint64 packageLimit_ = maxPackageBytes;
};

} // namespace tovrika
