#pragma once
// The speech-model catalogue, the folder the helper loads, and downloads from the model hub.
//
// For the settings window: models() in menu order; state(name) per row; download(name, progress,
// completion) with byte progress; cancel(); remove(name); choose(name) stores the choice and
// restarts the helper when the model is usable. Callbacks arrive on the main thread.
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"

#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QFile;

namespace tovrika {

class Settings;

class SpeechModelManager {
public:
    struct ModelInfo {
        QString name;
        QString repo; // empty for the built-in model
        qint64 approxBytes = 0;
    };
    enum class State { bundled, downloaded, missing, downloading };
    using Progress = std::function<void(double fraction, qint64 bytesDone)>;
    using Completion = std::function<void(bool ok)>;

    // The English-only recogniser the package ships (not one of the hub's models): always there,
    // never downloaded. The hub's models, "small" among them, are rows of their own.
    static constexpr const char* builtInModel = "english";
    // The defaults key that overrides the hub's base address (scheme and host).
    static constexpr const char* hubAddressKey = "speechModelHubAddress";
    static constexpr const char* defaultHubAddress = "https://huggingface.co";
    // A model larger than this in all is not downloaded.
    static constexpr qint64 maxModelBytes = 4LL << 30;
    // A repository listing is a few kilobytes.
    static constexpr qint64 maxListingBytes = 4LL << 20;
    // What the listing publishes of one file, when it does.
    struct FileCheck {
        qint64 size = -1;
        QString sha256; // lower-case hex, or empty
    };

    // `restartHelper` restarts the speech helper with the model now chosen.
    // Without a bundle only downloaded models are there.
    SpeechModelManager(Settings& settings, platform::Scheduler& scheduler, platform::Defaults& defaults,
                       platform::Bundle* bundle, std::function<void()> restartHelper);
    ~SpeechModelManager();

    static const QList<ModelInfo>& models();
    static std::optional<ModelInfo> info(const QString& name);

    bool isAvailable(const QString& name) const;
    State state(const QString& name) const;
    QString modelsDir() const;
    QString localDir(const QString& name) const;
    std::optional<QString> activeModelDir() const;
    QUrl hubAddress() const;

    bool isDownloading() const { return isDownloading_; }
    std::optional<QString> downloadingName() const { return downloadingName_; }
    // Refused at once (completion(false) before returning) while a download runs, for a name
    // outside the catalogue and for the built-in model.
    void download(const QString& name, Progress progress, Completion completion);
    // Ends the running download; its completion gets false.
    void cancel();
    // Deletes a downloaded model; the built-in one cannot be deleted.
    bool remove(const QString& name);
    // Stores the choice; restarts the speech helper when the model can be used now.
    void choose(const QString& name);

    // Seconds without any bytes before a transfer counts as failed.
    void setTransferTimeout(int milliseconds) { transferTimeoutMs_ = milliseconds; }
    // Lowers the size limit of a model (tests serve small files).
    void setSizeLimit(qint64 bytes) { sizeLimit_ = bytes; }

    // A listed name is kept only as a plain relative path inside the repository.
    static bool isSafeRelativePath(const QString& name);
    // The listing's file names to fetch, in order: read-me files and git files left out.
    static std::optional<QStringList> filesFromListing(const QByteArray& json);
    // The sizes ("size", or "lfs" "size") and SHA-256 digests ("lfs" "sha256") the listing gives,
    // by file name.
    static QHash<QString, FileCheck> checksFromListing(const QByteArray& json);

private:
    void listingArrived(QNetworkReply* reply);
    void downloadNext();
    void fileArrived(QNetworkReply* reply);
    bool takeBytes(QNetworkReply* reply);
    std::optional<QString> fileProblem(QNetworkReply* reply) const;
    void moveIntoPlace();
    void finish(bool ok);
    QString stagingDir(const QString& name) const;

    Settings& settings_;
    platform::Scheduler& scheduler_;
    platform::Defaults& defaults_;
    platform::Bundle* bundle_;
    std::function<void()> restartHelper_;
    bool isDownloading_ = false;
    std::optional<QString> downloadingName_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QNetworkReply* reply_ = nullptr;
    std::unique_ptr<QFile> partFile_;
    QString currentFileName_;
    Progress progressHandler_;
    Completion completionHandler_;
    std::optional<ModelInfo> currentModel_;
    QStringList filesRemaining_;
    qint64 bytesDoneInPreviousFiles_ = 0;
    QString destDir_;
    int transferTimeoutMs_ = 30000;
    qint64 sizeLimit_ = maxModelBytes;
    QHash<QString, FileCheck> checks_;
    qint64 fileBytes_ = 0;
    QCryptographicHash fileHash_{QCryptographicHash::Sha256};
};

} // namespace tovrika
