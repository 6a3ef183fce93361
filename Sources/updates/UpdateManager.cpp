#include "updates/UpdateManager.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/SecureAddress.h"
#include "updates/BundleInstaller.h"
#include "updates/UpdateNetwork.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <thread>

namespace tovrika {

struct UpdateManager::Download {
    quint64 id = 0;
    UpdateInfo info;
    QString expectedSha;
    bool silent = false;
    double fraction = 0;
    qint64 received = 0;
    QPointer<QNetworkReply> reply;
    QFile part;
    std::unique_ptr<UpdateProgress> progress;
    std::optional<platform::TimerId> idleTimer;
    QString verifiedPath;
    bool oversized = false;
};

// An archive being unpacked beside the bundle. The thread writes `staged` and `why` before it
// hands over to the main thread, which reads them after joining it.
struct UpdateManager::Install {
    QString pkg, version, bundle;
    std::shared_ptr<UpdateProgress> progress;
    std::thread worker;
    std::optional<QString> staged;
    QString why;
};

namespace {

// Used until the windows are installed: nothing is offered, alerts go to the log.
class LoggingPrompts : public UpdatePrompts {
public:
    Choice offerDownload(const QString& title, const QString&, bool) override {
        platform::log(QStringLiteral("Tovrika update: ") + title);
        return Choice::later;
    }
    Choice offerInstall(const QString& title, const QString&) override {
        platform::log(QStringLiteral("Tovrika update: ") + title);
        return Choice::later;
    }
    void alert(const QString& title, const QString& text) override {
        platform::log(QStringLiteral("Tovrika update: ") + title + QStringLiteral(": ") + text);
    }
    std::unique_ptr<UpdateProgress> showProgress(const QString&, std::function<void()>) override {
        return {};
    }
};

const QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString damagedMessage() {
    return UpdateManager::tr("The downloaded file is damaged or incomplete. Please try again.");
}

QString oversizedMessage() {
    return UpdateManager::tr("The update is larger than allowed, so it was not downloaded.");
}

} // namespace

UpdateManager::UpdateManager(Settings& settings, platform::Scheduler& scheduler,
                             platform::Processes& processes, platform::Bundle& bundle,
                             platform::Defaults* defaults, platform::ApplicationHost* application)
    : settings_(settings), scheduler_(scheduler), processes_(processes), bundle_(bundle), defaults_(defaults),
      application_(application), network_(scheduler) {}

UpdateManager::~UpdateManager() {
    if (install_) {
        stopInstall_ = true;
        if (install_->worker.joinable()) install_->worker.join();
        // Unpacked but never installed.
        if (install_->staged) QDir(QFileInfo(*install_->staged).absolutePath()).removeRecursively();
    }
    if (current_ && current_->reply) {
        current_->reply->disconnect();
        current_->reply->abort();
        current_->reply->deleteLater();
    }
}

void UpdateManager::setPrompts(std::shared_ptr<UpdatePrompts> prompts) {
    prompts_ = std::move(prompts);
}

UpdatePrompts* UpdateManager::prompts() {
    if (!prompts_) prompts_ = std::make_shared<LoggingPrompts>();
    return prompts_.get();
}

void UpdateManager::activate() {
    if (application_) application_->activate();
}

void UpdateManager::start() {
    if (timer_) return;
    std::weak_ptr<int> life = life_;
    scheduler_.after(firstCheckDelay, [this, life] {
        if (life.lock()) checkInBackground();
    });
    timer_ = scheduler_.repeating(checkInterval, [this, life] {
        if (life.lock()) checkInBackground();
    });
}

void UpdateManager::fetchManifest(std::function<void(std::optional<UpdateInfo>)> completion) {
    const QUrl url = UpdateFeed::feedAddress(defaults_);
    if (!url.isValid()) {
        const QUrl configured(UpdateFeed::serverAddress(defaults_));
        if (configured.scheme().toLower() == QLatin1String("http"))
            platform::log(QStringLiteral("Tovrika update: refused an update server without https: ") +
                          configured.toDisplayString());
        completion(std::nullopt);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::weak_ptr<int> life = life_;
    network_.send(request, UpdateNetwork::Method::get, {}, feedTimeout,
                  [life, completion](const UpdateNetwork::Reply& reply) {
                      if (life.lock()) completion(UpdateFeed::parse(reply.httpStatus, reply.body));
                  });
}

void UpdateManager::checkInBackground() {
    if (!settings_.flag(Settings::Key::autoUpdateEnabled)) return;
    fetchManifest([this](std::optional<UpdateInfo> info) {
        if (!info) {
            // Nobody asked: the user hears nothing, the log says which address failed.
            const QString address = UpdateFeed::serverAddress(defaults_);
            platform::logOnce(QStringLiteral("update background check failed: ") + address,
                              QStringLiteral("Tovrika update: the background check could not reach ") +
                                  address);
            return;
        }
        if (!isNewerVersion(info->versionName, UpdateFeed::currentVersion(&bundle_))) return;
        if (settings_.skippedUpdateVersion() == info->versionName) return;
        // A download already under way keeps its own kind: a user's download stays visible.
        if (current_) return;
        download(*info, true);
    });
}

void UpdateManager::checkNow() {
    fetchManifest([this](std::optional<UpdateInfo> info) {
        if (!info) {
            activate();
            prompts()->alert(tr("Update check failed"),
                             tr("Could not reach the update server at %1. Please try again later.")
                                 .arg(UpdateFeed::serverAddress(defaults_)));
        } else if (isNewerVersion(info->versionName, UpdateFeed::currentVersion(&bundle_))) {
            offer(*info, true);
        } else {
            activate();
            prompts()->alert(tr("You’re up to date"),
                             tr("%1 %2 is the latest version.")
                                 .arg(UpdateFeed::productName(), UpdateFeed::currentVersion(&bundle_)));
        }
    });
}

void UpdateManager::offer(const UpdateInfo& info, bool userInitiated) {
    activate();
    const QString title = tr("%1 %2 is available").arg(UpdateFeed::productName(), info.versionName);
    QString text =
        tr("You have version %1. Download and install the update?").arg(UpdateFeed::currentVersion(&bundle_));
    if (info.notes && !info.notes->isEmpty()) text += QStringLiteral("\n\n") + *info.notes;
    if (info.size > 0)
        text += QStringLiteral("\n\n") +
                tr("Download size: %1 MB").arg(QString::number(double(info.size) / 1048576.0, 'f', 0));
    switch (prompts()->offerDownload(title, text, !userInitiated)) {
    case UpdatePrompts::Choice::accept:
        download(info, false);
        break;
    case UpdatePrompts::Choice::skip:
        settings_.setSkippedUpdateVersion(info.versionName);
        break;
    case UpdatePrompts::Choice::later:
        break;
    }
}

QString UpdateManager::packageFolder() {
    const QString folder =
        platform::Paths::ensure(platform::Paths::applicationSupport() + QStringLiteral("/Updates"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString UpdateManager::packagePath() {
    return packageFolder() + (AppMode::isSwitcher() ? QStringLiteral("/Quorrin-update.pkg")
                                                    : QStringLiteral("/OstrevanTovrika-update.pkg"));
}

bool UpdateManager::verifyPackage(const QString& path, const QString& expectedSha) {
    const QString expected = expectedSha.toLower();
    if (expected.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (file.size() <= 4) return false;
    const QByteArray head = file.peek(4);
    if (head != QByteArrayLiteral("xar!") && !head.startsWith(QByteArrayLiteral("\x1f\x8b"))) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return false;
    return QString::fromLatin1(hash.result().toHex()) == expected;
}

void UpdateManager::report(bool silent, const QString& message) {
    if (silent) {
        platform::log(QStringLiteral("Tovrika update (silent): ") + message);
        return;
    }
    activate();
    prompts()->alert(tr("Update failed"), message);
}

void UpdateManager::showRunningDownload(bool silent) {
    if (silent) return;
    // The user asked for the update that runs silently: show it, and install when it is done.
    if (current_->silent) {
        current_->silent = false;
        const quint64 id = current_->id;
        std::weak_ptr<int> life = life_;
        current_->progress = prompts()->showProgress(current_->info.versionName, [this, life, id] {
            if (life.lock() && current_ && current_->id == id) cancel();
        });
        if (current_->progress) current_->progress->setFraction(current_->fraction);
    }
    if (current_->progress) {
        activate();
        current_->progress->bringToFront();
    }
}

void UpdateManager::download(const UpdateInfo& info, bool silent) {
    if (install_) return; // an update is being installed; the program quits when it is in place
    if (current_) return showRunningDownload(silent);
    const QUrl url(info.url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return;
    std::weak_ptr<int> life = life_;
    // Refusals still reach the user who asked, one main-queue turn later like every failure.
    auto refuse = [this, life, silent](const QString& logLine, const QString& message) {
        platform::log(QStringLiteral("Tovrika update: ") + logLine);
        scheduler_.async([this, life, silent, message] {
            if (life.lock()) report(silent, message);
        });
    };
    if (!platform::SecureAddress::isAllowed(url)) {
        refuse(QStringLiteral("refused a package address without https: ") + url.toDisplayString(),
               tr("The update is not offered over a secure connection, so it was not downloaded."));
        return;
    }
    const QString sha = info.sha256.value_or(QString());
    if (sha.isEmpty()) {
        refuse(QStringLiteral("refused version ") + info.versionName +
                   QStringLiteral(": the feed gives no SHA-256"),
               tr("The update cannot be checked, so it was not downloaded. Please try again later."));
        return;
    }

    if (info.size > packageLimit_) {
        refuse(QStringLiteral("refused version ") + info.versionName + QStringLiteral(": the feed gives ") +
                   QString::number(info.size) + QStringLiteral(" bytes, over the limit of ") +
                   QString::number(packageLimit_),
               oversizedMessage());
        return;
    }

    auto d = std::make_unique<Download>();
    d->id = nextId_++;
    d->info = info;
    d->expectedSha = sha;
    d->silent = silent;
    d->part.setFileName(packagePath() + QStringLiteral(".part"));
    if (!platform::Paths::openPrivate(d->part, QIODevice::WriteOnly | QIODevice::Truncate)) {
        refuse(QStringLiteral("cannot write ") + d->part.fileName(),
               tr("Could not save the downloaded file."));
        return;
    }
    const quint64 id = d->id;
    if (!silent) {
        d->progress = prompts()->showProgress(info.versionName, [this, life, id] {
            if (life.lock() && current_ && current_->id == id) cancel();
        });
        activate();
        if (d->progress) d->progress->bringToFront();
    }
    current_ = std::move(d);
    startRequest(url);
}

void UpdateManager::startRequest(const QUrl& url) {
    const quint64 id = current_->id;
    std::weak_ptr<int> life = life_;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network_.manager().get(request);
    current_->reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, life, id] {
        if (life.lock()) onReadyRead(id);
    });
    // A length over the limit ends the download before its body arrives.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, life, id] {
        if (!life.lock() || !current_ || current_->id != id || !current_->reply) return;
        if (exceedsLimits(*current_)) {
            current_->oversized = true;
            current_->reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, life, id] {
        if (life.lock()) onFinished(id);
    });
    armIdleTimer(id);
}

void UpdateManager::armIdleTimer(quint64 id) {
    if (!current_ || current_->id != id) return;
    if (current_->idleTimer) scheduler_.cancel(*current_->idleTimer);
    std::weak_ptr<int> life = life_;
    current_->idleTimer = scheduler_.after(downloadIdleTimeout, [this, life, id] {
        if (!life.lock() || !current_ || current_->id != id) return;
        current_->idleTimer.reset();
        if (current_->reply) current_->reply->abort();
    });
}

// The server's length or the bytes so far go past the limit, or past the size the feed gives.
bool UpdateManager::exceedsLimits(const Download& d) const {
    const qint64 limit = d.info.size > 0 ? std::min(d.info.size, packageLimit_) : packageLimit_;
    const QVariant length = d.reply ? d.reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    return d.received > limit || (length.isValid() && length.toLongLong() > limit);
}

void UpdateManager::onReadyRead(quint64 id) {
    if (!current_ || current_->id != id || !current_->reply || current_->oversized) return;
    // One byte past the limit is enough to know; more is never held in memory.
    const QByteArray chunk = current_->reply->read(packageLimit_ + 1 - current_->received);
    current_->received += chunk.size();
    if (exceedsLimits(*current_)) {
        current_->oversized = true;
        current_->reply->abort();
        return;
    }
    if (current_->part.isOpen() && current_->part.write(chunk) != chunk.size()) current_->part.close();
    // Without a length from the server the bar stays where it is.
    const qint64 total = current_->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (total > 0) {
        current_->fraction = std::clamp(double(current_->received) / double(total), 0.0, 1.0);
        if (current_->progress) current_->progress->setFraction(current_->fraction);
    }
    armIdleTimer(id);
}

void UpdateManager::onFinished(quint64 id) {
    if (!current_ || current_->id != id) return;
    Download& d = *current_;
    QNetworkReply* reply = d.reply;
    if (d.idleTimer) scheduler_.cancel(*d.idleTimer);
    d.idleTimer.reset();
    const QVariant statusCode =
        reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    const bool answered = statusCode.isValid();
    const int status = statusCode.toInt();
    const auto error = reply ? reply->error() : QNetworkReply::UnknownNetworkError;
    if (reply && reply->isOpen() && !d.oversized) {
        const QByteArray rest = reply->read(packageLimit_ + 1 - d.received);
        d.received += rest.size();
        if (d.part.isOpen() && d.part.write(rest) != rest.size()) d.part.close();
        if (exceedsLimits(d)) d.oversized = true;
    }
    if (reply) reply->deleteLater();
    d.reply = nullptr;
    const bool writeFailed = !d.part.isOpen();
    d.part.close();
    const QString partPath = d.part.fileName();
    if (d.oversized) {
        QFile::remove(partPath);
        platform::log(QStringLiteral("Tovrika update: the package of version ") + d.info.versionName +
                      QStringLiteral(" is over its size limit; download stopped"));
        fail(id, oversizedMessage());
        return;
    }
    // A transport failure ends here.
    if (!answered || (error > QNetworkReply::NoError && error < 100)) {
        QFile::remove(partPath);
        fail(id, tr("Download failed. Check your internet connection and try again."));
        return;
    }
    // The server answered without the package (not found, refused, its own failure): the file was
    // never there to be damaged, so the user learns which address failed and how.
    if (status < 200 || status > 299) {
        QFile::remove(partPath);
        const QString address = QUrl(d.info.url).toDisplayString();
        platform::log(QStringLiteral("Tovrika update: the package of version ") + d.info.versionName +
                      QStringLiteral(" could not be downloaded from ") + address +
                      QStringLiteral(": the server answered ") + QString::number(status));
        fail(id,
             tr("The update could not be downloaded from %1: the server answered %2. Please try again later.")
                 .arg(address)
                 .arg(status));
        return;
    }
    const QString dest = packagePath();
    QFile::remove(dest);
    if (writeFailed || !QFile::rename(partPath, dest)) {
        QFile::remove(partPath);
        fail(id, tr("Could not save the downloaded file."));
        return;
    }
    QFile::setPermissions(dest, kOwnerOnlyFile);
    // A feed that gives a size vouches for it: a shorter file is incomplete.
    const bool sizeMatches = d.info.size <= 0 || QFileInfo(dest).size() == d.info.size;
    if (!sizeMatches || !verifyPackage(dest, d.expectedSha)) {
        QFile::remove(dest);
        platform::log(QStringLiteral("Tovrika update: the package of version ") + d.info.versionName +
                      QStringLiteral(" failed its check"));
        fail(id, damagedMessage());
        return;
    }
    d.verifiedPath = dest;
    std::weak_ptr<int> life = life_;
    scheduler_.async([this, life, id] {
        if (life.lock()) finishVerified(id);
    });
}

void UpdateManager::finishVerified(quint64 id) {
    // A Cancel that came in meanwhile dropped the download; nothing is installed then.
    if (!current_ || current_->id != id) return;
    std::unique_ptr<Download> d = std::move(current_);
    if (d->silent) {
        offerInstall(d->verifiedPath, d->info);
        return;
    }
    runInstaller(d->verifiedPath, d->info, d->expectedSha, std::move(d->progress));
}

void UpdateManager::fail(quint64 id, const QString& message) {
    std::weak_ptr<int> life = life_;
    scheduler_.async([this, life, id, message] {
        if (!life.lock() || !current_ || current_->id != id) return;
        const bool silent = current_->silent;
        endDownload();
        report(silent, message);
    });
}

void UpdateManager::endDownload() {
    if (!current_) return;
    std::unique_ptr<Download> d = std::move(current_);
    if (d->idleTimer) scheduler_.cancel(*d->idleTimer);
    if (d->reply) {
        d->reply->disconnect();
        d->reply->abort();
        d->reply->deleteLater();
    }
    if (d->part.isOpen()) d->part.close();
    QFile::remove(d->part.fileName());
    d->progress.reset();
}

void UpdateManager::cancel() {
    if (!current_) return;
    const QString verified = current_->verifiedPath;
    endDownload();
    if (!verified.isEmpty()) QFile::remove(verified);
}

void UpdateManager::offerInstall(const QString& pkg, const UpdateInfo& info) {
    activate();
    const QString title = tr("%1 %2 is downloaded").arg(UpdateFeed::productName(), info.versionName);
    const QString text =
        tr("The update is ready to install. The app will close and the installer will open.");
    switch (prompts()->offerInstall(title, text)) {
    case UpdatePrompts::Choice::accept:
        runInstaller(pkg, info, info.sha256.value_or(QString()), nullptr);
        break;
    case UpdatePrompts::Choice::skip:
        settings_.setSkippedUpdateVersion(info.versionName);
        QFile::remove(pkg);
        break;
    case UpdatePrompts::Choice::later:
        break;
    }
}

void UpdateManager::runInstaller(const QString& pkg, const UpdateInfo& info, const QString& expectedSha,
                                 std::unique_ptr<UpdateProgress> progress) {
    // The file may have waited for hours: check it again right before anyone opens it.
    if (!verifyPackage(pkg, expectedSha)) {
        QFile::remove(pkg);
        platform::log(QStringLiteral("Tovrika update: ") + pkg + QStringLiteral(" changed after its check"));
        progress.reset();
        report(false, damagedMessage());
        return;
    }
    if (progress) progress->setInstalling();
    std::shared_ptr<UpdateProgress> keep(progress.release());
    if (BundleInstaller::isArchive(pkg)) {
        installBundle(pkg, info.versionName, std::move(keep));
        return;
    }
    if (!processes_.startDetached(QString::fromLatin1(installerProgram), {pkg})) {
        platform::log(QStringLiteral("Tovrika update: no installer to open ") + pkg);
        keep.reset();
        report(false, tr("Could not open the installer. The update is saved in %1.").arg(pkg));
        return;
    }
    quitSoon(std::move(keep));
}

void UpdateManager::quitSoon(std::shared_ptr<UpdateProgress> progress) {
    // The window stays up, showing the installer is being opened, until the app quits.
    scheduler_.after(quitDelayAfterInstaller, [progress, application = application_]() mutable {
        progress.reset();
        if (application) application->terminate();
    });
}

void UpdateManager::installBundle(const QString& pkg, const QString& version,
                                  std::shared_ptr<UpdateProgress> progress) {
    const QString bundle = bundle_.bundlePath();
    if (bundle.isEmpty()) {
        platform::log(QStringLiteral("Tovrika update: not running from a bundle; nothing to replace"));
        progress.reset();
        report(false, tr("Could not install the update. The update is saved in %1.").arg(pkg));
        return;
    }
    install_ = std::make_unique<Install>();
    install_->pkg = pkg;
    install_->version = version;
    install_->bundle = bundle;
    install_->progress = std::move(progress);
    Install* job = install_.get();
    platform::Scheduler* mainQueue = &scheduler_;
    std::weak_ptr<int> life = life_;
    // Unpacking a large archive takes seconds; the main thread goes on meanwhile.
    job->worker = std::thread([this, job, mainQueue, life] {
        job->staged = BundleInstaller::prepare(job->pkg, job->bundle, job->version, &job->why, &stopInstall_);
        mainQueue->async([this, life] {
            if (life.lock()) finishBundleInstall();
        });
    });
}

void UpdateManager::finishBundleInstall() {
    if (!install_) return;
    install_->worker.join();
    const std::unique_ptr<Install> job = std::move(install_);
    const QString& pkg = job->pkg;
    const QString& version = job->version;
    const QString& bundle = job->bundle;
    const QString kept = tr("Could not install the update. The update is saved in %1.").arg(pkg);
    QString why = job->why;
    const std::optional<QString> staged = job->staged;
    if (!staged) {
        // prepare() leaves nothing behind; the archive itself is not what the feed promised.
        platform::log(QStringLiteral("Tovrika update: refused the archive of version ") + version +
                      QStringLiteral(": ") + why);
        QFile::remove(pkg);
        job->progress.reset();
        report(false, damagedMessage());
        return;
    }
    if (!BundleInstaller::swap(*staged, bundle, &why)) {
        platform::log(QStringLiteral("Tovrika update: ") + why);
        job->progress.reset();
        report(false, kept);
        return;
    }
    double timeout = defaultConfirmTimeout;
    if (defaults_) {
        bool ok = false;
        const double v = defaults_->object(QString::fromLatin1(confirmTimeoutKey)).toDouble(&ok);
        if (ok && v > 0) timeout = v;
    }
    // The watcher is the old version's own executable, which now sits in the kept bundle.
    auto& processes = processes_;
    const auto watcher =
        processes.startDetached(BundleInstaller::executablePath(BundleInstaller::oldPath(bundle)),
                                {QString::fromLatin1(BundleInstaller::watchFlag), bundle,
                                 QString::number(timeout), QString::number(processes.currentPid())});
    if (!watcher) {
        BundleInstaller::rollBack(bundle, &why);
        platform::log(QStringLiteral("Tovrika update: the watcher did not start; the old version stays"));
        job->progress.reset();
        report(false, kept);
        return;
    }
    QFile::remove(pkg);
    quitSoon(job->progress);
}

} // namespace tovrika
