#include "capture/WhisperServer.h"
#include "app/Settings.h"
#include "capture/WhisperModelManager.h"
#include "platform/Bundle.h"
#include "platform/HelperRecords.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

namespace tovrika {

WhisperServer::WhisperServer() : pathsProvider_(&WhisperServer::bundlePaths) {}

WhisperServer::~WhisperServer() {
    // The scheduler may be gone already when the registry is being cleared.
    if (auto* scheduler = platform::services().find<platform::Scheduler>(); scheduler && idleTimer_)
        scheduler->cancel(idleTimer_);
    quitHelper();
}

WhisperServer& WhisperServer::shared() {
    return platform::processWide<WhisperServer>();
}

std::optional<WhisperServer::Paths> WhisperServer::bundlePaths() {
    auto* bundle = platform::services().find<platform::Bundle>();
    const QString resources = bundle ? bundle->resourcesPath() : QString();
    if (resources.isEmpty()) return std::nullopt;
    Paths paths;
    paths.bin = resources + "/whisper/frozen/transcribe/transcribe";
    const std::optional<QString> active = WhisperModelManager::shared().activeModelDir();
    paths.model = active ? *active : resources + "/whisper/model";
    return paths;
}

bool WhisperServer::isRunning() const {
    return proc_ != nullptr;
}

std::size_t WhisperServer::pendingCount() const {
    std::size_t n = 0;
    for (const Request& r : pending_)
        if (!*r.answered) ++n;
    return n;
}

bool WhisperServer::ensureRunning() {
    if (proc_) return true;
    const std::optional<Paths> paths = pathsProvider_ ? pathsProvider_() : std::nullopt;
    if (!paths || !QFileInfo::exists(paths->bin) || !QFileInfo::exists(paths->model)) {
        platform::log("Tovrika whisper: бинарь/модель не найдены в бандле");
        return false;
    }
    // A model refused since the last model change is not tried again.
    const QString model =
        paths->model == refusedModel_ && !lastGoodModel_.isEmpty() ? lastGoodModel_ : paths->model;
    auto process = std::make_unique<QProcess>();
    process->setProgram(paths->bin);
    process->setArguments({model});
    process->setProcessChannelMode(QProcess::SeparateChannels);
    QProcess* raw = process.get();
    QObject::connect(raw, &QProcess::readyReadStandardOutput, raw, [this, raw] {
        if (raw == proc_.get()) consume(raw->readAllStandardOutput());
    });
    QObject::connect(raw, &QProcess::readyReadStandardError, raw, [this, raw] {
        if (raw != proc_.get()) return;
        errorTail_.append(raw->readAllStandardError());
        if (errorTail_.size() > 4096) errorTail_ = errorTail_.right(4096);
    });
    // Only the current helper's end touches the client: a helper quit by a restart may end after
    // its successor started.
    QObject::connect(raw, &QProcess::finished, raw, [this, raw] { helperEnded(raw); });
    QObject::connect(raw, &QProcess::errorOccurred, raw, [this, raw](QProcess::ProcessError error) {
        if (error == QProcess::Crashed) helperEnded(raw);
    });
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(5000)) {
        platform::log("Tovrika whisper: не удалось запустить: " + process->errorString());
        return false;
    }
    proc_ = std::move(process);
    ready_ = false;
    runningModel_ = model;
    errorTail_.clear();
    // Written down so that the next start in this session can end it should this copy die first.
    helperPid_ = proc_->processId();
    platform::HelperRecords::add(helperPid_);
    outBuffer_.clear();
    platform::log("Tovrika whisper: сервер распознавания запущен");
    return true;
}

void WhisperServer::helperEnded(QProcess* process) {
    if (process != proc_.get()) return;
    // Deleting the process inside its own signal is not allowed; let the main queue drop it.
    forgetHelper();
    QProcess* ended = proc_.release();
    errorTail_.append(ended->readAllStandardError());
    ended->disconnect();
    ended->deleteLater();
    outBuffer_.clear();
    if (!ready_) {
        QString reason;
        for (const QByteArray& line : errorTail_.split('\n'))
            if (!line.trimmed().isEmpty()) reason = QString::fromUtf8(line.trimmed());
        if (modelRefused(reason.isEmpty() ? QStringLiteral("the helper ended before loading it") : reason))
            return;
    }
    std::deque<Request> requests;
    requests.swap(pending_);
    for (Request& r : requests)
        answer(r, QString());
}

// The helper ended before its model was loaded. When another model loaded before, that one is
// started again and the requests still waiting are sent to it.
bool WhisperServer::modelRefused(const QString& reason) {
    const QString model = runningModel_;
    platform::log("Tovrika whisper: модель не загружается (" + model + "): " + reason);
    if (modelRefused_) modelRefused_(model, reason);
    if (lastGoodModel_.isEmpty() || model == lastGoodModel_) return false;
    refusedModel_ = model;
    platform::log("Tovrika whisper: остаётся прежняя модель " + lastGoodModel_);
    std::deque<Request> requests;
    requests.swap(pending_);
    if (!ensureRunning()) {
        for (Request& r : requests)
            answer(r, QString());
        return true;
    }
    for (Request& r : requests) {
        if (*r.answered) continue;
        if (proc_->write(r.line) != r.line.size()) {
            answer(r, QString());
            continue;
        }
        pending_.push_back(std::move(r));
    }
    return true;
}

void WhisperServer::forgetHelper() {
    if (helperPid_ > 0) platform::HelperRecords::remove(helperPid_);
    helperPid_ = 0;
}

void WhisperServer::answer(Request& request, const QString& text) {
    if (*request.answered) return;
    *request.answered = true;
    if (request.completion) request.completion(text);
}

void WhisperServer::consume(const QByteArray& bytes) {
    outBuffer_.append(bytes);
    for (qsizetype nl = outBuffer_.indexOf('\n'); nl >= 0; nl = outBuffer_.indexOf('\n')) {
        const QByteArray line = outBuffer_.left(nl);
        outBuffer_.remove(0, nl + 1);
        handleLine(line);
    }
}

void WhisperServer::handleLine(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString line = decoder(bytes);
    if (decoder.hasError()) line.clear();
    if (line == QLatin1String("READY")) {
        ready_ = true;
        lastGoodModel_ = runningModel_;
        platform::log("Tovrika whisper: модель загружена (READY)");
        return;
    }
    if (!line.startsWith(QLatin1String("TEXT\t"))) return;
    if (pending_.empty()) return;
    // The helper answers every request in order. A request that timed out keeps its place until
    // its late answer arrives, so that answer is dropped instead of reaching the next request.
    Request request = std::move(pending_.front());
    pending_.pop_front();
    answer(request, line.mid(5));
}

void WhisperServer::transcribe(const QString& path, Completion completion) {
    scheduleIdleShutdown();
    auto& scheduler = platform::service<platform::Scheduler>();
    if (!ensureRunning()) {
        scheduler.async([completion] { completion(QString()); });
        return;
    }
    const quint64 id = nextId_++;
    auto answered = std::make_shared<bool>(false);
    const QByteArray line = path.toUtf8() + '\n';
    pending_.push_back({id, answered, std::move(completion), line});
    if (proc_->write(line) != line.size()) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->id != id) continue;
            Request r = std::move(*it);
            pending_.erase(it);
            answer(r, QString());
            break;
        }
        return;
    }
    scheduler.after(answerTimeoutSeconds, [this, id] {
        for (Request& r : pending_)
            if (r.id == id) answer(r, QString());
    });
}

void WhisperServer::scheduleIdleShutdown() {
    auto& scheduler = platform::service<platform::Scheduler>();
    if (idleTimer_) scheduler.cancel(idleTimer_);
    idleTimer_ = scheduler.after(idleShutdownSeconds, [this] {
        idleTimer_ = 0;
        if (!proc_) return;
        platform::log(
            QStringLiteral("Tovrika whisper: простой %1с — выгружаю модель").arg(int(idleShutdownSeconds)));
        stop();
    });
}

void WhisperServer::quitHelper() {
    if (!proc_) return;
    forgetHelper();
    std::unique_ptr<QProcess> process = std::move(proc_);
    process->disconnect();
    process->write("__QUIT__\n");
    process->terminate();
    if (!process->waitForFinished(2000)) {
        process->kill();
        process->waitForFinished(1000);
    }
    outBuffer_.clear();
    ready_ = false;
}

void WhisperServer::stop() {
    if (!proc_) return;
    quitHelper();
    std::deque<Request> requests;
    requests.swap(pending_);
    for (Request& r : requests)
        answer(r, QString());
}

void WhisperServer::restartForModelChange() {
    stop();
    refusedModel_.clear();
    if (Settings::shared().flag(Settings::Key::dictationEnabled, true)) ensureRunning();
}

} // namespace tovrika
