#pragma once
// The client of the speech-recognition helper process: one request line per audio file, one
// "TEXT\t..." answer line per request, in order.
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace tovrika {

class WhisperServer {
public:
    using Completion = std::function<void(const QString& text)>;
    struct Paths {
        QString bin;
        QString model;
    };
    static constexpr double answerTimeoutSeconds = 60;
    static constexpr double idleShutdownSeconds = 600;

    WhisperServer();
    ~WhisperServer();
    static WhisperServer& shared();

    // The completion runs exactly once on the main queue: the recognised text, or the empty text
    // when the helper cannot start, the request cannot be written, no answer comes within 60 s or
    // the helper ends first.
    void transcribe(const QString& path, Completion completion);
    // (Re)arms the 600 s idle shutdown of the helper.
    void scheduleIdleShutdown();
    // Quits the helper, answers pending requests with the empty text and, when dictation is
    // enabled, starts the helper again with the active model.
    void restartForModelChange();
    void stop();

    bool isRunning() const;
    bool idleTimerArmed() const { return idleTimer_ != 0; }
    std::size_t pendingCount() const;
    // Where the helper and its model are; the bundle's by default. Tests point it elsewhere.
    void setPathsProvider(std::function<std::optional<Paths>()> provider) {
        pathsProvider_ = std::move(provider);
    }
    static std::optional<Paths> bundlePaths();

private:
    struct Request {
        quint64 id;
        std::shared_ptr<bool> answered;
        Completion completion;
    };
    bool ensureRunning();
    void consume(const QByteArray& bytes);
    void handleLine(const QByteArray& line);
    void helperEnded(QProcess* process);
    void answer(Request& request, const QString& text);
    void quitHelper();
    void forgetHelper();

    std::unique_ptr<QProcess> proc_;
    qint64 helperPid_ = 0;
    QByteArray outBuffer_;
    std::deque<Request> pending_;
    quint64 nextId_ = 0;
    platform::TimerId idleTimer_ = 0;
    std::function<std::optional<Paths>()> pathsProvider_;
};

} // namespace tovrika
