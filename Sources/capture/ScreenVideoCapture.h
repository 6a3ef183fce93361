#pragma once
#include "capture/CaptureActions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace tovrika {

// Full-screen video through ffmpeg's X11 capture. Posts stateChangedNotification when the
// recording starts and when the tool ends, however it ends.
class ScreenVideoCapture {
public:
    static constexpr const char* stateChangedNotification = CaptureActions::screenVideoStateNotification;
    ScreenVideoCapture();
    ~ScreenVideoCapture();
    static ScreenVideoCapture& shared();
    bool isRunning() const { return task_ != nullptr; }
    void start();
    // Asks the tool to finish the file and end.
    void interrupt();

    // The tool's program and the arguments put before the output file; ffmpeg on $DISPLAY unless
    // tests say otherwise.
    void setTool(const QString& program, const QStringList& argumentsBeforeFile);
    // Reports each ended recording: the saved file, or none when nothing usable was written.
    void setObserver(std::function<void(std::optional<QString> path)> observer) {
        observer_ = std::move(observer);
    }

private:
    void ended(QProcess* process);
    std::unique_ptr<QProcess> task_;
    QString file_;
    QString program_;
    QStringList arguments_;
    std::function<void(std::optional<QString>)> observer_;
};

} // namespace tovrika
