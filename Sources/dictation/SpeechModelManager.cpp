#include "dictation/SpeechModelManager.h"
#include "app/Settings.h"
#include "dictation/helper/SpeechModelReader.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/SecureAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tovrika {

SpeechModelManager::SpeechModelManager(Settings& settings, platform::Scheduler& scheduler,
                                       platform::Defaults& defaults, platform::Bundle* bundle,
                                       std::function<void()> restartHelper)
    : settings_(settings), scheduler_(scheduler), defaults_(defaults), bundle_(bundle),
      restartHelper_(std::move(restartHelper)) {}

SpeechModelManager::~SpeechModelManager() {
    if (reply_) {
        reply_->disconnect();
        reply_->abort();
        reply_->deleteLater();
    }
}

const QList<SpeechModelManager::ModelInfo>& SpeechModelManager::models() {
    static const QList<ModelInfo> list = {
        {builtInModel, {}, 37000000},
        {"tiny", "Systran/faster-whisper-tiny", 78000000},
        {"base", "Systran/faster-whisper-base", 148000000},
        {"small", "Systran/faster-whisper-small", 484000000},
        {"medium", "Systran/faster-whisper-medium", 1530000000},
        {"large-v3", "Systran/faster-whisper-large-v3", 3090000000},
    };
    return list;
}

std::optional<SpeechModelManager::ModelInfo> SpeechModelManager::info(const QString& name) {
    for (const ModelInfo& m : models())
        if (m.name == name) return m;
    return std::nullopt;
}

QString SpeechModelManager::modelsDir() const {
    return platform::Paths::applicationSupport() + "/models";
}

QString SpeechModelManager::localDir(const QString& name) const {
    return modelsDir() + "/" + name;
}

QString SpeechModelManager::stagingDir(const QString& name) const {
    return modelsDir() + "/.dl-" + name;
}

bool SpeechModelManager::isAvailable(const QString& name) const {
    if (name == QLatin1String(builtInModel)) return true;
    // Only catalogue names map to folders, so a stored name cannot point outside the models folder.
    if (!info(name)) return false;
    return QFileInfo(localDir(name) + "/model.bin").isFile();
}

SpeechModelManager::State SpeechModelManager::state(const QString& name) const {
    if (isDownloading_ && downloadingName_ == name) return State::downloading;
    if (name == QLatin1String(builtInModel)) return State::bundled;
    return isAvailable(name) ? State::downloaded : State::missing;
}

std::optional<QString> SpeechModelManager::activeModelDir() const {
    const QString chosen = settings_.dictationModel();
    if (chosen != QLatin1String(builtInModel) && isAvailable(chosen)) return localDir(chosen);
    const QString resources = bundle_ ? bundle_->resourcesPath() : QString();
    if (resources.isEmpty()) return std::nullopt;
    return resources + "/whisper/model";
}

QUrl SpeechModelManager::hubAddress() const {
    const QVariant stored = defaults_.object(hubAddressKey);
    const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    QUrl url(text.isEmpty() ? QString(defaultHubAddress) : text);
    if (!url.isValid() || url.host().isEmpty()) url = QUrl(defaultHubAddress);
    return url;
}

bool SpeechModelManager::isSafeRelativePath(const QString& name) {
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(QChar(0)))
        return false;
    for (const QString& part : name.split('/'))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    return true;
}

std::optional<QStringList> SpeechModelManager::filesFromListing(const QByteArray& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) return std::nullopt;
    const QJsonValue siblings = doc.object().value("siblings");
    if (!siblings.isArray()) return std::nullopt;
    QStringList names;
    for (const QJsonValue& sibling : siblings.toArray()) {
        if (!sibling.isObject()) return std::nullopt;
        const QJsonValue name = sibling.toObject().value("rfilename");
        if (!name.isString()) continue;
        const QString n = name.toString();
        const QString lower = n.toLower();
        if (lower.endsWith(".md") || lower.startsWith(".git")) continue;
        names << n;
    }
    return names;
}

QHash<QString, SpeechModelManager::FileCheck> SpeechModelManager::checksFromListing(const QByteArray& json) {
    QHash<QString, FileCheck> out;
    const QJsonValue siblings = QJsonDocument::fromJson(json).object().value("siblings");
    for (const QJsonValue& sibling : siblings.toArray()) {
        const QJsonObject o = sibling.toObject();
        if (!o.value("rfilename").isString()) continue;
        FileCheck check;
        const QJsonObject lfs = o.value("lfs").toObject();
        const QJsonValue size = lfs.value("size").isDouble() ? lfs.value("size") : o.value("size");
        if (size.isDouble() && size.toDouble() >= 0 && size.toDouble() < 9.0e18)
            check.size = qint64(size.toDouble());
        if (lfs.value("sha256").isString()) check.sha256 = lfs.value("sha256").toString().toLower();
        if (check.size >= 0 || !check.sha256.isEmpty()) out.insert(o.value("rfilename").toString(), check);
    }
    return out;
}

void SpeechModelManager::download(const QString& name, Progress progress, Completion completion) {
    const std::optional<ModelInfo> row = info(name);
    if (isDownloading_ || !row || row->repo.isEmpty()) {
        if (completion) completion(false);
        return;
    }
    isDownloading_ = true;
    downloadingName_ = name;
    currentModel_ = row;
    progressHandler_ = std::move(progress);
    completionHandler_ = std::move(completion);
    bytesDoneInPreviousFiles_ = 0;
    destDir_ = stagingDir(name);
    QDir(destDir_).removeRecursively();
    checks_.clear();
    QUrl url = hubAddress();
    // Over plain http anyone on the way could swap the model and the listing that describes it.
    if (!platform::SecureAddress::isAllowed(url)) {
        platform::log("Tovrika model: hub address without https refused: " + url.toDisplayString());
        finish(false);
        return;
    }
    QDir().mkpath(destDir_);
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    url.setPath("/api/models/" + row->repo);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs_);
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [this, reply](qint64 received, qint64 total) {
            if (reply != reply_ || (received <= maxListingBytes && total <= maxListingBytes)) return;
            platform::log(QString("Tovrika model: file list larger than %1 bytes").arg(maxListingBytes));
            finish(false);
        });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { listingArrived(reply); });
}

namespace {
bool succeeded(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}
} // namespace

void SpeechModelManager::listingArrived(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != reply_) return;
    reply_ = nullptr;
    if (!succeeded(reply)) {
        platform::log("Tovrika model: download failed: " + reply->errorString());
        finish(false);
        return;
    }
    const QByteArray listing = reply->readAll();
    std::optional<QStringList> names = filesFromListing(listing);
    if (!names || names->isEmpty()) {
        finish(false);
        return;
    }
    for (const QString& n : *names) {
        if (!isSafeRelativePath(n)) {
            platform::log("Tovrika model: file name not allowed in the list: " + n);
            finish(false);
            return;
        }
    }
    filesRemaining_ = *names;
    checks_ = checksFromListing(listing);
    downloadNext();
}

void SpeechModelManager::downloadNext() {
    if (!currentModel_ || !network_) {
        finish(false);
        return;
    }
    if (filesRemaining_.isEmpty()) {
        moveIntoPlace();
        return;
    }
    currentFileName_ = filesRemaining_.takeFirst();
    const QString dest = destDir_ + "/" + currentFileName_;
    QDir().mkpath(QFileInfo(dest).absolutePath());
    QFile::remove(dest + ".part");
    partFile_ = std::make_unique<QFile>(dest + ".part");
    fileBytes_ = 0;
    fileHash_.reset();
    if (!partFile_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        platform::log("Tovrika model: could not save " + currentFileName_ + ": " + partFile_->errorString());
        finish(false);
        return;
    }
    QUrl url = hubAddress();
    url.setPath("/" + currentModel_->repo + "/resolve/main/" + currentFileName_, QUrl::DecodedMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs_);
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] {
        if (reply != reply_ || !succeeded(reply)) return;
        if (const auto problem = fileProblem(reply)) {
            platform::log("Tovrika model: download failed: " + currentFileName_ + ": " + *problem);
            finish(false);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply] {
        if (reply != reply_ || !partFile_) return;
        // Error pages are not model files: nothing of them is written.
        if (!succeeded(reply)) return;
        if (!takeBytes(reply)) return;
        if (currentModel_ && progressHandler_) {
            const qint64 bytes = bytesDoneInPreviousFiles_ + fileBytes_;
            const double fraction = std::min(0.999, double(bytes) / double(currentModel_->approxBytes));
            progressHandler_(fraction, bytes);
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { fileArrived(reply); });
}

void SpeechModelManager::fileArrived(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != reply_) return;
    reply_ = nullptr;
    if (!succeeded(reply)) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        platform::log("Tovrika model: download failed: " + currentFileName_ + ": " +
                      (status ? QString("HTTP %1").arg(status) : reply->errorString()));
        finish(false);
        return;
    }
    if (!takeBytes(reply)) return;
    partFile_->close();
    // Complete only when it has the length the server announced and what the listing publishes.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const FileCheck check = checks_.value(currentFileName_);
    const QString digest = QString::fromLatin1(fileHash_.result().toHex());
    QString problem;
    if (length.isValid() && reply->rawHeader("Content-Encoding").isEmpty() &&
        fileBytes_ != length.toLongLong())
        problem = QString("received %1 of %2 bytes").arg(fileBytes_).arg(length.toLongLong());
    else if (check.size >= 0 && fileBytes_ != check.size)
        problem = QString("size %1 bytes, the list says %2").arg(fileBytes_).arg(check.size);
    else if (!check.sha256.isEmpty() && digest != check.sha256)
        problem = "SHA-256 differs from the list";
    if (!problem.isEmpty()) {
        platform::log("Tovrika model: download failed: " + currentFileName_ + ": " + problem);
        finish(false);
        return;
    }
    const QString dest = destDir_ + "/" + currentFileName_;
    QFile::remove(dest);
    if (!partFile_->rename(dest)) {
        platform::log("Tovrika model: could not save " + currentFileName_ + ": " + partFile_->errorString());
        finish(false);
        return;
    }
    bytesDoneInPreviousFiles_ += QFileInfo(dest).size();
    partFile_.reset();
    downloadNext();
}

// Why the file in transfer cannot be right, judged from its announced length and the bytes so far.
std::optional<QString> SpeechModelManager::fileProblem(QNetworkReply* reply) const {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 announced = length.isValid() ? length.toLongLong() : -1;
    const qint64 listed = checks_.value(currentFileName_).size;
    if (bytesDoneInPreviousFiles_ + std::max(fileBytes_, announced) > sizeLimit_)
        return QString("model larger than %1 bytes").arg(sizeLimit_);
    if (listed >= 0 && std::max(fileBytes_, announced) > listed)
        return QString("file larger than the %1 bytes the list says").arg(listed);
    return std::nullopt;
}

// Writes what arrived, at most one byte past the limit; false when the download ended over it.
bool SpeechModelManager::takeBytes(QNetworkReply* reply) {
    const QByteArray chunk =
        reply->read(std::max<qint64>(1, sizeLimit_ + 1 - bytesDoneInPreviousFiles_ - fileBytes_));
    fileBytes_ += chunk.size();
    if (const auto problem = fileProblem(reply)) {
        platform::log("Tovrika model: download failed: " + currentFileName_ + ": " + *problem);
        finish(false);
        return false;
    }
    fileHash_.addData(chunk);
    partFile_->write(chunk);
    return true;
}

void SpeechModelManager::moveIntoPlace() {
    if (!currentModel_ || destDir_.isEmpty() || !QFileInfo(destDir_ + "/model.bin").isFile()) {
        finish(false);
        return;
    }
    // A model the helper could not load is not installed: the working copy stays in use.
    speech::WhisperModelStream check;
    std::string problem;
    if (!check.open(destDir_.toStdString(), problem)) {
        platform::log("Tovrika model: model cannot be read: " + QString::fromStdString(problem));
        finish(false);
        return;
    }
    // The working copy stays until the new one is in place.
    const QString target = localDir(currentModel_->name);
    const QString old = modelsDir() + "/.old-" + currentModel_->name;
    QDir(old).removeRecursively();
    const bool hadOld = QFileInfo::exists(target);
    if (hadOld && !QDir().rename(target, old)) {
        platform::log("Tovrika model: could not move " + currentModel_->name +
                      ": cannot move the old copy aside");
        finish(false);
        return;
    }
    if (!QDir().rename(destDir_, target)) {
        if (hadOld) QDir().rename(old, target);
        platform::log("Tovrika model: could not move " + currentModel_->name + ": rename failed");
        finish(false);
        return;
    }
    QDir(old).removeRecursively();
    destDir_.clear();
    finish(true);
}

void SpeechModelManager::cancel() {
    if (!isDownloading_) return;
    finish(false);
}

void SpeechModelManager::finish(bool ok) {
    Completion completion = std::move(completionHandler_);
    const QString staging = destDir_;
    if (reply_) {
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
    partFile_.reset();
    progressHandler_ = nullptr;
    completionHandler_ = nullptr;
    currentModel_.reset();
    filesRemaining_.clear();
    checks_.clear();
    destDir_.clear();
    currentFileName_.clear();
    isDownloading_ = false;
    downloadingName_.reset();
    if (!ok && !staging.isEmpty()) QDir(staging).removeRecursively();
    if (completion) scheduler_.async([completion, ok] { completion(ok); });
}

bool SpeechModelManager::remove(const QString& name) {
    if (name == QLatin1String(builtInModel) || !info(name)) return false;
    if (isDownloading_ && downloadingName_ == name) return false;
    const QString dir = localDir(name);
    if (!QFileInfo::exists(dir)) return false;
    const bool removed = QDir(dir).removeRecursively();
    if (settings_.dictationModel() == name && restartHelper_) restartHelper_();
    return removed;
}

void SpeechModelManager::choose(const QString& name) {
    if (!info(name)) return;
    settings_.setDictationModel(name);
    if (isAvailable(name) && restartHelper_) restartHelper_();
}

} // namespace tovrika
