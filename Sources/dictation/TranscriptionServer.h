#pragma once
// The client of the speech-recognition helper process: one request line per audio file, one
// "TEXT\t..." answer line per request, in order.
#include "platform/Bundle.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;

class TranscriptionServer {
public:
    using Completion = std::function<void(const QString& text)>;
    struct Paths {
        QString bin;
        QString model;
    };
    static constexpr double answerTimeoutSeconds = 60;
    static constexpr double idleShutdownSeconds = 600;

    using PathsProvider = std::function<std::optional<Paths>()>;
    // The helper and model come from `paths`; none until it is given.
    TranscriptionServer(Settings& settings, platform::Scheduler& scheduler, platform::Processes& processes,
                        PathsProvider paths = {});
    ~TranscriptionServer();

    // The completion runs exactly once on the main queue: the recognised text, or the empty text
    // when the helper cannot start, the request cannot be written, no answer comes within 60 s or
    // the helper ends first.
    void transcribe(const QString& path, Completion completion);
    // (Re)arms the 600 s idle shutdown of the helper.
    void scheduleIdleShutdown();
    // Quits the helper, answers pending requests with the empty text and, when dictation is
    // enabled, starts the helper again with the active model. A model the helper cannot load is
    // refused: the reason goes to the log and to the refusal handler, and the model that loaded
    // last stays in use (pending requests go to it) until the next model change.
    void restartForModelChange();
    using ModelRefused = std::function<void(const QString& model, const QString& reason)>;
    void setModelRefusedHandler(ModelRefused handler) { modelRefused_ = std::move(handler); }
    void stop();

    bool isRunning() const;
    // The helper has said READY: its model is loaded.
    bool isReady() const { return ready_; }
    // The model folder of the running helper, or empty.
    QString runningModel() const { return proc_ ? runningModel_ : QString(); }
    bool idleTimerArmed() const { return idleTimer_ != 0; }
    std::size_t pendingCount() const;
    // Where the helper and its model are. Tests point it elsewhere.
    void setPathsProvider(PathsProvider provider) { pathsProvider_ = std::move(provider); }
    // The bundle's helper, with the active model or else the bundle's own.
    static std::optional<Paths> bundlePaths(platform::Bundle* bundle,
                                            const std::optional<QString>& activeModelDir);

private:
    struct Request {
        quint64 id;
        std::shared_ptr<bool> answered;
        Completion completion;
        QByteArray line;
    };
    bool ensureRunning();
    void consume(const QByteArray& bytes);
    void handleLine(const QByteArray& line);
    void helperEnded();
    void answer(Request& request, const QString& text);
    void quitHelper();
    void forgetHelper();
    bool modelRefused(const QString& reason);

    Settings& settings_;
    platform::Scheduler& scheduler_;
    platform::Processes& processes_;
    std::unique_ptr<platform::ChildProcess> proc_;
    qint64 helperPid_ = 0;
    QByteArray outBuffer_;
    std::deque<Request> pending_;
    quint64 nextId_ = 0;
    platform::TimerId idleTimer_ = 0;
    PathsProvider pathsProvider_;
    bool ready_ = false;
    QString runningModel_;
    QByteArray errorTail_; // the helper's last lines on standard error, for the refusal reason
    QString lastGoodModel_;
    QString refusedModel_;
    ModelRefused modelRefused_;
};

} // namespace tovrika
