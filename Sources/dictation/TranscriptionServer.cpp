#include "dictation/TranscriptionServer.h"
#include "app/Settings.h"
#include "platform/Bundle.h"
#include "platform/HelperRecords.h"
#include "platform/Log.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace tovrika {

TranscriptionServer::TranscriptionServer(Settings& settings, platform::Scheduler& scheduler,
                                         platform::Processes& processes, PathsProvider paths)
    : settings_(settings), scheduler_(scheduler), processes_(processes), pathsProvider_(std::move(paths)) {}

TranscriptionServer::~TranscriptionServer() {
    if (idleTimer_) scheduler_.cancel(idleTimer_);
    quitHelper();
}

std::optional<TranscriptionServer::Paths>
TranscriptionServer::bundlePaths(platform::Bundle* bundle, const std::optional<QString>& activeModelDir) {
    const QString resources = bundle ? bundle->resourcesPath() : QString();
    if (resources.isEmpty()) return std::nullopt;
    Paths paths;
    paths.bin = resources + "/whisper/frozen/transcribe/transcribe";
    paths.model = activeModelDir ? *activeModelDir : resources + "/whisper/model";
    return paths;
}

bool TranscriptionServer::isRunning() const {
    return proc_ != nullptr;
}

std::size_t TranscriptionServer::pendingCount() const {
    std::size_t n = 0;
    for (const Request& r : pending_)
        if (!*r.answered) ++n;
    return n;
}

bool TranscriptionServer::ensureRunning() {
    if (proc_) return true;
    const std::optional<Paths> paths = pathsProvider_ ? pathsProvider_() : std::nullopt;
    if (!paths || !QFileInfo::exists(paths->bin) || !QFileInfo::exists(paths->model)) {
        platform::log("Tovrika whisper: helper or model not found in the bundle");
        return false;
    }
    // A model refused since the last model change is not tried again.
    const QString model =
        paths->model == refusedModel_ && !lastGoodModel_.isEmpty() ? lastGoodModel_ : paths->model;
    platform::ChildHandlers handlers;
    handlers.output = [this](const QByteArray& bytes) { consume(bytes); };
    handlers.error = [this](const QByteArray& bytes) {
        errorTail_.append(bytes);
        if (errorTail_.size() > 4096) errorTail_ = errorTail_.right(4096);
    };
    // A helper quit by a restart reports nothing: quitting drops its handlers first.
    handlers.ended = [this](const platform::ChildEnd&) { helperEnded(); };
    errorTail_.clear();
    platform::ChildLaunch launch;
    launch.program = paths->bin;
    launch.arguments = {model};
    QString error;
    proc_ = processes_.start(launch, std::move(handlers), &error);
    if (!proc_) {
        platform::log("Tovrika whisper: could not start: " + error);
        return false;
    }
    ready_ = false;
    runningModel_ = model;
    // Written down so that the next start in this session can end it should this copy die first.
    helperPid_ = proc_->pid();
    platform::HelperRecords::add(&processes_, helperPid_);
    outBuffer_.clear();
    platform::log("Tovrika whisper: speech helper started");
    return true;
}

void TranscriptionServer::helperEnded() {
    forgetHelper();
    proc_.reset();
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
bool TranscriptionServer::modelRefused(const QString& reason) {
    const QString model = runningModel_;
    platform::log("Tovrika whisper: model does not load (" + model + "): " + reason);
    if (modelRefused_) modelRefused_(model, reason);
    if (lastGoodModel_.isEmpty() || model == lastGoodModel_) return false;
    refusedModel_ = model;
    platform::log("Tovrika whisper: keeping the previous model " + lastGoodModel_);
    std::deque<Request> requests;
    requests.swap(pending_);
    if (!ensureRunning()) {
        for (Request& r : requests)
            answer(r, QString());
        return true;
    }
    for (Request& r : requests) {
        if (*r.answered) continue;
        if (!proc_->write(r.line)) {
            answer(r, QString());
            continue;
        }
        pending_.push_back(std::move(r));
    }
    return true;
}

void TranscriptionServer::forgetHelper() {
    if (helperPid_ > 0) platform::HelperRecords::remove(&processes_, helperPid_);
    helperPid_ = 0;
}

void TranscriptionServer::answer(Request& request, const QString& text) {
    if (*request.answered) return;
    *request.answered = true;
    if (request.completion) request.completion(text);
}

void TranscriptionServer::consume(const QByteArray& bytes) {
    outBuffer_.append(bytes);
    for (qsizetype nl = outBuffer_.indexOf('\n'); nl >= 0; nl = outBuffer_.indexOf('\n')) {
        const QByteArray line = outBuffer_.left(nl);
        outBuffer_.remove(0, nl + 1);
        handleLine(line);
    }
}

void TranscriptionServer::handleLine(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString line = decoder(bytes);
    if (decoder.hasError()) line.clear();
    if (line == QLatin1String("READY")) {
        ready_ = true;
        lastGoodModel_ = runningModel_;
        platform::log("Tovrika whisper: model loaded (READY)");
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

void TranscriptionServer::transcribe(const QString& path, Completion completion) {
    scheduleIdleShutdown();
    auto& scheduler = scheduler_;
    if (!ensureRunning()) {
        scheduler.async([completion] { completion(QString()); });
        return;
    }
    const quint64 id = nextId_++;
    auto answered = std::make_shared<bool>(false);
    const QByteArray line = path.toUtf8() + '\n';
    pending_.push_back({id, answered, std::move(completion), line});
    if (!proc_->write(line)) {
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

void TranscriptionServer::scheduleIdleShutdown() {
    auto& scheduler = scheduler_;
    if (idleTimer_) scheduler.cancel(idleTimer_);
    idleTimer_ = scheduler.after(idleShutdownSeconds, [this] {
        idleTimer_ = 0;
        if (!proc_) return;
        platform::log(QStringLiteral("Tovrika whisper: idle for %1 s — unloading the model")
                          .arg(int(idleShutdownSeconds)));
        stop();
    });
}

void TranscriptionServer::quitHelper() {
    if (!proc_) return;
    forgetHelper();
    std::unique_ptr<platform::ChildProcess> process = std::move(proc_);
    process->dropHandlers();
    process->write("__QUIT__\n");
    process->terminate();
    if (!process->waitForEnd(2000)) {
        process->kill();
        process->waitForEnd(1000);
    }
    outBuffer_.clear();
    ready_ = false;
}

void TranscriptionServer::stop() {
    if (!proc_) return;
    quitHelper();
    std::deque<Request> requests;
    requests.swap(pending_);
    for (Request& r : requests)
        answer(r, QString());
}

void TranscriptionServer::restartForModelChange() {
    stop();
    refusedModel_.clear();
    if (settings_.flag(Settings::Key::dictationEnabled)) ensureRunning();
}

} // namespace tovrika
