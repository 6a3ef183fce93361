#include "platform/linux/QtChildProcess.h"

#include <QProcess>
#include <csignal>
#include <unistd.h>

namespace tovrika::platform::linux_backend {

QtChildProcess::QtChildProcess(const ChildLaunch& launch, ChildHandlers handlers)
    : process_(new QProcess), handlers_(std::move(handlers)), ownGroup_(launch.ownProcessGroup) {
    process_->setProgram(launch.program);
    process_->setArguments(launch.arguments);
    if (!launch.workingDirectory.isEmpty()) process_->setWorkingDirectory(launch.workingDirectory);
    if (!launch.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = launch.environment.begin(); it != launch.environment.end(); ++it)
            env.insert(it.key(), it.value());
        process_->setProcessEnvironment(env);
    }
    process_->setProcessChannelMode(launch.mergeErrorIntoOutput ? QProcess::MergedChannels
                                                                : QProcess::SeparateChannels);
    if (launch.discardOutput) process_->setStandardOutputFile(QProcess::nullDevice());
    if (launch.inputFromNothing) process_->setStandardInputFile(QProcess::nullDevice());
    if (launch.ownProcessGroup) process_->setChildProcessModifier([] { ::setsid(); });
    QObject::connect(process_, &QProcess::readyReadStandardOutput, process_, [this] { readOutput(); });
    QObject::connect(process_, &QProcess::readyReadStandardError, process_, [this] { readError(); });
    QObject::connect(process_, &QProcess::finished, process_, [this] { finished(); });
}

std::unique_ptr<QtChildProcess> QtChildProcess::start(const ChildLaunch& launch, ChildHandlers handlers,
                                                      QString* error) {
    std::unique_ptr<QtChildProcess> child(new QtChildProcess(launch, std::move(handlers)));
    child->process_->start();
    if (!child->process_->waitForStarted(5000)) {
        if (error) *error = child->process_->errorString();
        child->dropHandlers();
        return nullptr;
    }
    child->pid_ = child->process_->processId();
    return child;
}

QtChildProcess::~QtChildProcess() {
    *alive_ = false;
    process_->disconnect();
    if (process_->state() != QProcess::NotRunning) {
        signal(SIGKILL);
        process_->waitForFinished(2000);
    }
    // QProcess may not be deleted inside its own signal.
    if (inHandler_ > 0)
        process_->deleteLater();
    else
        delete process_;
}

bool QtChildProcess::isRunning() const {
    return process_->state() == QProcess::Running && !ended_;
}

bool QtChildProcess::write(const QByteArray& bytes) {
    if (process_->state() != QProcess::Running) return false;
    return process_->write(bytes) == bytes.size();
}

void QtChildProcess::closeInput() {
    process_->closeWriteChannel();
}

void QtChildProcess::signal(int number) {
    if (process_->state() != QProcess::Running || pid_ <= 0) return;
    // A group of its own has the child's pid as its id.
    ::kill(pid_t(ownGroup_ ? -pid_ : pid_), number);
}

void QtChildProcess::terminate() {
    signal(SIGTERM);
}

void QtChildProcess::kill() {
    signal(SIGKILL);
}

void QtChildProcess::dropHandlers() {
    handlers_ = {};
}

bool QtChildProcess::waitForEnd(int milliseconds) {
    if (process_->state() == QProcess::NotRunning) return true;
    return process_->waitForFinished(milliseconds);
}

void QtChildProcess::readOutput() {
    const QByteArray bytes = process_->readAllStandardOutput();
    if (bytes.isEmpty() || !handlers_.output) return;
    ++inHandler_;
    const std::shared_ptr<bool> alive = alive_;
    auto handler = handlers_.output;
    handler(bytes);
    if (*alive) --inHandler_;
}

void QtChildProcess::readError() {
    const QByteArray bytes = process_->readAllStandardError();
    if (bytes.isEmpty() || !handlers_.error) return;
    ++inHandler_;
    const std::shared_ptr<bool> alive = alive_;
    auto handler = handlers_.error;
    handler(bytes);
    if (*alive) --inHandler_;
}

void QtChildProcess::finished() {
    const std::shared_ptr<bool> alive = alive_;
    ++inHandler_;
    // What is still in the pipes comes before the end.
    readOutput();
    if (*alive) readError();
    if (!*alive) return;
    --inHandler_;
    ended_ = true;
    ChildEnd end;
    end.crashed = process_->exitStatus() != QProcess::NormalExit;
    // QProcess gives the signal's number as the exit code of a crashed child.
    end.exitCode = end.crashed ? -1 : process_->exitCode();
    end.signal = end.crashed ? process_->exitCode() : 0;
    if (!handlers_.ended) return;
    ++inHandler_;
    auto handler = handlers_.ended;
    handler(end);
    if (*alive) --inHandler_;
}

} // namespace tovrika::platform::linux_backend
