#include "capture/WhisperModelManager.h"
#include "app/Settings.h"
#include "capture/WhisperServer.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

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

WhisperModelManager::WhisperModelManager() = default;

WhisperModelManager::~WhisperModelManager() {
    if (reply_) {
        reply_->disconnect();
        reply_->abort();
        reply_->deleteLater();
    }
}

WhisperModelManager& WhisperModelManager::shared() {
    return platform::processWide<WhisperModelManager>();
}

const QList<WhisperModelManager::ModelInfo>& WhisperModelManager::models() {
    static const QList<ModelInfo> list = {
        {"tiny", "Systran/faster-whisper-tiny", 78000000},
        {"base", "Systran/faster-whisper-base", 148000000},
        {"small", "Systran/faster-whisper-small", 484000000},
        {"medium", "Systran/faster-whisper-medium", 1530000000},
        {"large-v3", "Systran/faster-whisper-large-v3", 3090000000},
    };
    return list;
}

std::optional<WhisperModelManager::ModelInfo> WhisperModelManager::info(const QString& name) {
    for (const ModelInfo& m : models())
        if (m.name == name) return m;
    return std::nullopt;
}

QString WhisperModelManager::modelsDir() const {
    return platform::Paths::applicationSupport() + "/models";
}

QString WhisperModelManager::localDir(const QString& name) const {
    return modelsDir() + "/" + name;
}

QString WhisperModelManager::stagingDir(const QString& name) const {
    return modelsDir() + "/.dl-" + name;
}

bool WhisperModelManager::isAvailable(const QString& name) const {
    if (name == QLatin1String(builtInModel)) return true;
    // Only catalogue names map to folders, so a stored name cannot point outside the models folder.
    if (!info(name)) return false;
    return QFileInfo(localDir(name) + "/model.bin").isFile();
}

WhisperModelManager::State WhisperModelManager::state(const QString& name) const {
    if (isDownloading_ && downloadingName_ == name) return State::downloading;
    if (name == QLatin1String(builtInModel)) return State::bundled;
    return isAvailable(name) ? State::downloaded : State::missing;
}

std::optional<QString> WhisperModelManager::activeModelDir() const {
    const QString chosen = Settings::shared().dictationModel();
    if (chosen != QLatin1String(builtInModel) && isAvailable(chosen)) return localDir(chosen);
    auto* bundle = platform::services().find<platform::Bundle>();
    const QString resources = bundle ? bundle->resourcesPath() : QString();
    if (resources.isEmpty()) return std::nullopt;
    return resources + "/whisper/model";
}

QUrl WhisperModelManager::hubAddress() const {
    const QVariant stored = platform::service<platform::Defaults>().object(hubAddressKey);
    const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    QUrl url(text.isEmpty() ? QString(defaultHubAddress) : text);
    if (!url.isValid() || url.host().isEmpty()) url = QUrl(defaultHubAddress);
    return url;
}

bool WhisperModelManager::isSafeRelativePath(const QString& name) {
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(QChar(0)))
        return false;
    for (const QString& part : name.split('/'))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    return true;
}

std::optional<QStringList> WhisperModelManager::filesFromListing(const QByteArray& json) {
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

void WhisperModelManager::download(const QString& name, Progress progress, Completion completion) {
    const std::optional<ModelInfo> row = info(name);
    if (isDownloading_ || !row) {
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
    QDir().mkpath(destDir_);
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    QUrl url = hubAddress();
    url.setPath("/api/models/" + row->repo);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs_);
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { listingArrived(reply); });
}

namespace {
bool succeeded(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}
} // namespace

void WhisperModelManager::listingArrived(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != reply_) return;
    reply_ = nullptr;
    if (!succeeded(reply)) {
        platform::log("Tovrika model: ошибка загрузки: " + reply->errorString());
        finish(false);
        return;
    }
    std::optional<QStringList> names = filesFromListing(reply->readAll());
    if (!names || names->isEmpty()) {
        finish(false);
        return;
    }
    for (const QString& n : *names) {
        if (!isSafeRelativePath(n)) {
            platform::log("Tovrika model: недопустимое имя файла в списке: " + n);
            finish(false);
            return;
        }
    }
    filesRemaining_ = *names;
    downloadNext();
}

void WhisperModelManager::downloadNext() {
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
    if (!partFile_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        platform::log("Tovrika model: не удалось сохранить " + currentFileName_ + ": " +
                      partFile_->errorString());
        finish(false);
        return;
    }
    QUrl url = hubAddress();
    url.setPath("/" + currentModel_->repo + "/resolve/main/" + currentFileName_, QUrl::DecodedMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs_);
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply] {
        if (reply != reply_ || !partFile_) return;
        // Error pages are not model files: nothing of them is written.
        if (!succeeded(reply)) return;
        partFile_->write(reply->readAll());
        if (currentModel_ && progressHandler_) {
            const qint64 bytes = bytesDoneInPreviousFiles_ + partFile_->size();
            const double fraction = std::min(0.999, double(bytes) / double(currentModel_->approxBytes));
            progressHandler_(fraction, bytes);
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { fileArrived(reply); });
}

void WhisperModelManager::fileArrived(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != reply_) return;
    reply_ = nullptr;
    if (!succeeded(reply)) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        platform::log("Tovrika model: ошибка загрузки: " + currentFileName_ + ": " +
                      (status ? QString("HTTP %1").arg(status) : reply->errorString()));
        finish(false);
        return;
    }
    partFile_->write(reply->readAll());
    partFile_->close();
    const QString dest = destDir_ + "/" + currentFileName_;
    QFile::remove(dest);
    if (!partFile_->rename(dest)) {
        platform::log("Tovrika model: не удалось сохранить " + currentFileName_ + ": " +
                      partFile_->errorString());
        finish(false);
        return;
    }
    bytesDoneInPreviousFiles_ += QFileInfo(dest).size();
    partFile_.reset();
    downloadNext();
}

void WhisperModelManager::moveIntoPlace() {
    if (!currentModel_ || destDir_.isEmpty() || !QFileInfo(destDir_ + "/model.bin").isFile()) {
        finish(false);
        return;
    }
    // The working copy stays until the new one is in place.
    const QString target = localDir(currentModel_->name);
    const QString old = modelsDir() + "/.old-" + currentModel_->name;
    QDir(old).removeRecursively();
    const bool hadOld = QFileInfo::exists(target);
    if (hadOld && !QDir().rename(target, old)) {
        platform::log("Tovrika model: не удалось перенести " + currentModel_->name +
                      ": cannot move the old copy aside");
        finish(false);
        return;
    }
    if (!QDir().rename(destDir_, target)) {
        if (hadOld) QDir().rename(old, target);
        platform::log("Tovrika model: не удалось перенести " + currentModel_->name + ": rename failed");
        finish(false);
        return;
    }
    QDir(old).removeRecursively();
    destDir_.clear();
    finish(true);
}

void WhisperModelManager::cancel() {
    if (!isDownloading_) return;
    finish(false);
}

void WhisperModelManager::finish(bool ok) {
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
    destDir_.clear();
    currentFileName_.clear();
    isDownloading_ = false;
    downloadingName_.reset();
    if (!ok && !staging.isEmpty()) QDir(staging).removeRecursively();
    if (completion) platform::service<platform::Scheduler>().async([completion, ok] { completion(ok); });
}

bool WhisperModelManager::remove(const QString& name) {
    if (name == QLatin1String(builtInModel) || !info(name)) return false;
    if (isDownloading_ && downloadingName_ == name) return false;
    const QString dir = localDir(name);
    if (!QFileInfo::exists(dir)) return false;
    const bool removed = QDir(dir).removeRecursively();
    if (Settings::shared().dictationModel() == name) WhisperServer::shared().restartForModelChange();
    return removed;
}

void WhisperModelManager::choose(const QString& name) {
    if (!info(name)) return;
    Settings::shared().setDictationModel(name);
    if (isAvailable(name)) WhisperServer::shared().restartForModelChange();
}

} // namespace tovrika
