#pragma once
#include "api/CaptureActions.h"
#include "capture/CaptureSetup.h"

#include "platform/NotificationCenter.h"
#include "platform/Processes.h"
#include "platform/WindowServer.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;

// Screen video through ffmpeg's X11 capture, of the main screen, an area or one window, with sound
// from the default PulseAudio/PipeWire source, or without sound when no sound server answers.
// Posts stateChangedNotification when the recording starts and when it ends, however it ends.
class ScreenVideoCapture {
public:
    static constexpr const char* stateChangedNotification = CaptureActions::screenVideoStateNotification;
    // `pickers` ask what to record; without them a choice records the main screen. Without screens
    // nothing is recorded; without a window server no window is.
    ScreenVideoCapture(Settings& settings, platform::Scheduler& scheduler, platform::Processes& processes,
                       platform::NotificationCenter& notifications, platform::Screens* screens,
                       platform::WindowServer* windows, CapturePickers pickers = {});
    ~ScreenVideoCapture();
    bool isRunning() const { return task_ != nullptr; }
    // The movie being written; empty when idle.
    QString currentFile() const { return file_; }
    // What is recorded; a window is its frame as it is when the recording starts.
    struct Target {
        enum class Kind { screen, area, window } kind = Kind::screen;
        QRectF area; // Qt global coordinates
        platform::WindowNumber window = 0;
    };
    void start() { start(Target{}); }
    void start(const Target& target);
    // Sound from the default input is on unless turned off. Without a sound server the video is
    // recorded without sound, which is logged and noted to the user once.
    void setSound(bool on) { sound_ = on; }
    // Shows a short note to the user (the shell's message).
    void setNote(std::function<void(const QString&)> note) { note_ = std::move(note); }
    static QString noSoundNote();
    // Whether ffmpeg's complaints say the sound input could not be opened.
    static bool soundInputFailed(const QString& errors);
    // The X display to record; $DISPLAY unless set.
    void setDisplay(const QString& display) { display_ = display; }
    // The target's rectangle in X root coordinates, kept on the screens; none when there is no
    // such window or nothing of it is on a screen.
    static std::optional<QRect> rectangle(const Target& target, platform::Screens* screens,
                                          platform::WindowServer* windows);
    // ffmpeg's arguments before the output file. With a window drawable the window's own pixels
    // are read (the server keeps them while others cover it), `rect` giving only its size.
    static QStringList ffmpegArguments(const QString& display, const QRect& rect, bool sound,
                                       quint64 windowDrawable = 0);
    // The window a pick at `point` (Qt global coordinates) chooses from a front-to-back list: the
    // frontmost shown window there that is not the desktop and not one of `ownPid`'s.
    static std::optional<platform::WindowInfo> windowAt(const QList<platform::WindowInfo>& frontToBack,
                                                        const QPointF& point, qint64 ownPid);
    // Lets the user choose the screen, a window or an area, then records it; without a chooser
    // an area picker, without either (no view layer) the main screen.
    void chooseAndStart();
    // Asks the tool to finish the file and end.
    void interrupt();

    // Another tool in place of ffmpeg (tests): its program and the arguments put before the file.
    void setTool(const QString& program, const QStringList& argumentsBeforeFile);
    // Reports each ended recording: the saved file, or none when nothing usable was written.
    void setObserver(std::function<void(std::optional<QString> path)> observer) {
        observer_ = std::move(observer);
    }

private:
    static constexpr const char* noSoundKey = "video-no-sound";
    bool launch(const Target& target, const QString& path, bool sound);
    void ended(const platform::ChildEnd& end);
    Settings& settings_;
    platform::Scheduler& scheduler_;
    platform::Processes& processes_;
    platform::NotificationCenter& notifications_;
    platform::Screens* screens_;
    platform::WindowServer* windows_;
    CapturePickers pickers_;
    std::unique_ptr<platform::ChildProcess> task_;
    QByteArray errorText_; // the tool's first complaints, for the log
    QString file_;
    QString program_;
    QStringList arguments_;
    QString display_;
    bool sound_ = true;
    bool withSound_ = false;   // the running tool records sound
    bool interrupted_ = false; // asked to finish
    bool noSoundNoted_ = false;
    Target target_;
    std::function<void(const QString&)> note_;
    std::function<void(std::optional<QString>)> observer_;
};

// The choice of what a screen video records; the view layer makes the toolbar that asks.
class ScreenVideoTargetPicker {
public:
    using Done = std::function<void(std::optional<ScreenVideoCapture::Target> target)>;
    virtual ~ScreenVideoTargetPicker() = default;
    virtual void pick(Done done) = 0;
};

} // namespace tovrika
