#pragma once
// A streamed child process on QProcess.
#include "platform/Processes.h"

#include <memory>

class QProcess;

namespace tovrika::platform::linux_backend {

class QtChildProcess : public ChildProcess {
public:
    // Null, with the reason in `error`, when the program did not start within 5 s.
    static std::unique_ptr<QtChildProcess> start(const ChildLaunch& launch, ChildHandlers handlers,
                                                 QString* error);
    ~QtChildProcess() override;
    qint64 pid() const override { return pid_; }
    bool isRunning() const override;
    bool write(const QByteArray& bytes) override;
    void closeInput() override;
    void terminate() override;
    void kill() override;
    void dropHandlers() override;
    bool waitForEnd(int milliseconds) override;

private:
    QtChildProcess(const ChildLaunch& launch, ChildHandlers handlers);
    void signal(int number);
    void readOutput();
    void readError();
    void finished();

    QProcess* process_;
    ChildHandlers handlers_;
    qint64 pid_ = 0;
    bool ownGroup_ = false;
    bool ended_ = false;
    // Set while a handler runs, so that a child dropped from inside it is deleted later.
    int inHandler_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tovrika::platform::linux_backend
