#include "capture/ScreenVideoCapture.h"
#include "app/Settings.h"
#include "capture/CaptureSetup.h"
#include "capture/RecordingsTree.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace tovrika {

ScreenVideoCapture::ScreenVideoCapture(Settings& settings, platform::Scheduler& scheduler,
                                       platform::Processes& processes,
                                       platform::NotificationCenter& notifications,
                                       platform::Screens* screens, platform::WindowServer* windows,
                                       CapturePickers pickers)
    : settings_(settings), scheduler_(scheduler), processes_(processes), notifications_(notifications),
      screens_(screens), windows_(windows), pickers_(std::move(pickers)) {}

std::optional<QRect> ScreenVideoCapture::rectangle(const Target& target, platform::Screens* screens,
                                                   platform::WindowServer* windows) {
    if (!screens || screens->screens().isEmpty()) return std::nullopt;
    const QRectF all = screens->desktopFrame();
    QRectF wanted;
    switch (target.kind) {
    case Target::Kind::screen:
        wanted = screens->screens().first().frame;
        break;
    case Target::Kind::area:
        wanted = target.area;
        break;
    case Target::Kind::window: {
        if (!windows) return std::nullopt;
        for (const platform::WindowInfo& w : windows->windowList(false))
            if (w.number == target.window) wanted = w.bounds;
        break;
    }
    }
    // The X server refuses to grab beyond its screens.
    const QRect rect = wanted.intersected(all).toAlignedRect().intersected(all.toAlignedRect());
    if (rect.isEmpty()) return std::nullopt;
    return rect;
}

QStringList ScreenVideoCapture::ffmpegArguments(const QString& display, const QRect& rect, bool sound,
                                                quint64 windowDrawable) {
    QStringList args{"-y", "-loglevel", "error", "-f", "x11grab", "-framerate", "25", "-draw_mouse", "1"};
    if (windowDrawable) args << "-window_id" << QString::number(windowDrawable);
    args << "-video_size" << QStringLiteral("%1x%2").arg(rect.width()).arg(rect.height()) << "-i"
         << (windowDrawable ? display : QStringLiteral("%1+%2,%3").arg(display).arg(rect.x()).arg(rect.y()));
    if (sound)
        args << "-thread_queue_size"
             << "1024"
             << "-f"
             << "pulse"
             << "-i"
             << "default";
    // 4:2:0 needs even sides; an odd-sized window keeps its size with full chroma instead.
    const bool even = rect.width() % 2 == 0 && rect.height() % 2 == 0;
    args << "-c:v"
         << "libx264"
         << "-preset"
         << "ultrafast"
         << "-pix_fmt" << (even ? "yuv420p" : "yuv444p");
    if (sound)
        args << "-c:a"
             << "aac"
             << "-b:a"
             << "128k";
    args << "-f"
         << "mov";
    return args;
}

ScreenVideoCapture::~ScreenVideoCapture() {
    if (!task_) return;
    task_->dropHandlers();
    task_->write("q");
    task_->closeInput();
    if (!task_->waitForEnd(5000)) task_->kill();
}

void ScreenVideoCapture::setTool(const QString& program, const QStringList& argumentsBeforeFile) {
    program_ = program;
    arguments_ = argumentsBeforeFile;
}

void ScreenVideoCapture::start(const Target& target) {
    if (task_) {
        platform::log("Tovrika video: start ignored — already recording");
        return;
    }
    if (program_.isEmpty() && !rectangle(target, screens_, windows_)) {
        platform::log("Tovrika video: nothing to record (no such window or area on screen)");
        return;
    }
    QString error;
    const QDateTime now = scheduler_.currentDateTime();
    const std::optional<QString> path =
        RecordingsTree::claimFile(RecordingsTree::screen, "Screen Recording", ".mov", now, &error);
    if (!path) {
        platform::log("Tovrika video: cannot create " + RecordingsTree::folder(RecordingsTree::screen) +
                      ": " + error);
        return;
    }
    if (!launch(target, *path, sound_)) {
        QFile::remove(*path);
        return;
    }
    file_ = *path;
    platform::log("Tovrika video: started " + file_);
    notifications_.post(stateChangedNotification);
    // The taskbar keeps the Dock out of the way; the capture start brings it back, so it is
    // restarted a moment later (on Linux the foreign command is only recorded, never run).
    scheduler_.after(1.2, [settings = &settings_, &processes = processes_] {
        if (!settings->flag(Settings::Key::taskbarEnabled)) return;
        processes.run("/usr/bin/killall", {"Dock"});
    });
}

bool ScreenVideoCapture::launch(const Target& target, const QString& path, bool sound) {
    QString program = program_;
    QStringList arguments = arguments_;
    withSound_ = false;
    if (program.isEmpty()) {
        const std::optional<QRect> rect = rectangle(target, screens_, windows_);
        if (!rect) {
            platform::log("Tovrika video: nothing to record (no such window or area on screen)");
            return false;
        }
        const QString display = display_.isEmpty() ? qEnvironmentVariable("DISPLAY", ":0") : display_;
        program = "ffmpeg";
        // A window's own pixels where the server keeps them: what covers it stays out of the video.
        std::optional<platform::WindowServer::WindowSource> source;
        if (target.kind == Target::Kind::window)
            if (windows_) source = windows_->windowSource(target.window);
        if (source && !source->size.isEmpty())
            arguments = ffmpegArguments(display, QRect(QPoint(0, 0), source->size), sound, source->drawable);
        else
            arguments = ffmpegArguments(display, *rect, sound);
        withSound_ = sound;
    }
    target_ = target;
    interrupted_ = false;
    platform::ChildLaunch launch;
    launch.program = program;
    launch.arguments = arguments + QStringList{path};
    launch.discardOutput = true;
    platform::ChildHandlers handlers;
    handlers.error = [this](const QByteArray& bytes) {
        if (errorText_.size() < 4096) errorText_ += bytes;
    };
    handlers.ended = [this](const platform::ChildEnd& end) { ended(end); };
    errorText_.clear();
    QString error;
    task_ = processes_.start(launch, std::move(handlers), &error);
    if (!task_) {
        platform::log("Tovrika video: failed to launch ffmpeg: " + error);
        return false;
    }
    return true;
}

QString ScreenVideoCapture::noSoundNote() {
    return QCoreApplication::translate("ScreenVideoCapture",
                                       "No sound server: the screen is recorded without sound");
}

bool ScreenVideoCapture::soundInputFailed(const QString& errors) {
    // ffmpeg names the input that could not be opened ("default: Connection refused"); the sound
    // server's own complaints come from its pulse input.
    for (const QString& line : errors.split('\n'))
        if (line.startsWith(QLatin1String("default: ")) || line.startsWith(QLatin1String("[pulse @")))
            return true;
    return false;
}

std::optional<platform::WindowInfo>
ScreenVideoCapture::windowAt(const QList<platform::WindowInfo>& frontToBack, const QPointF& point,
                             qint64 ownPid) {
    for (const platform::WindowInfo& w : frontToBack) {
        if (!w.onScreen || !w.bounds.contains(point)) continue;
        // The picker's own overlay is in front of everything; the desktop is behind every window.
        if (w.ownerPid == ownPid || w.layer < 0) continue;
        return w;
    }
    return std::nullopt;
}

void ScreenVideoCapture::chooseAndStart() {
    if (task_) {
        platform::log("Tovrika video: start ignored — already recording");
        return;
    }
    if (ScreenVideoTargetPicker* chooser = pickers_.screenVideoTarget.get()) {
        chooser->pick([this](std::optional<Target> target) {
            if (!target) {
                platform::log("Tovrika video: cancelled (nothing chosen)");
                return;
            }
            start(*target);
        });
        return;
    }
    AreaPicker* picker = pickers_.area.get();
    if (!picker) {
        start();
        return;
    }
    picker->pick([this](std::optional<QRectF> area) {
        if (!area) {
            platform::log("Tovrika video: cancelled (no area chosen)");
            return;
        }
        start({Target::Kind::area, *area});
    });
}

void ScreenVideoCapture::interrupt() {
    if (!task_) return;
    interrupted_ = true;
    // "q" on its input makes ffmpeg finish the movie and end cleanly.
    task_->write("q");
    task_->closeInput();
}

void ScreenVideoCapture::ended(const platform::ChildEnd& end) {
    task_.reset();
    const bool clean = end.ok();
    const QString stderrText = QString::fromUtf8(errorText_).trimmed();
    // Without a sound server the sound input cannot open and nothing is recorded: the same
    // recording goes on without sound, and the user hears of it once.
    if (withSound_ && !clean && !interrupted_ && soundInputFailed(stderrText)) {
        platform::logOnce(noSoundKey, "Tovrika video: no sound server (" + stderrText.section('\n', 0, 0) +
                                          "); recording without sound");
        if (!noSoundNoted_ && note_) note_(noSoundNote());
        noSoundNoted_ = true;
        if (launch(target_, file_, false)) return;
    } else if (withSound_ && clean) {
        platform::forgetLoggedOnce(noSoundKey);
    }
    std::optional<QString> saved;
    if (clean && QFileInfo(file_).size() > 0) {
        platform::log("Tovrika video: saved " + file_);
        saved = file_;
    } else {
        // A failed capture is not a saved one; an empty claimed file is not left behind.
        if (QFileInfo(file_).size() == 0) QFile::remove(file_);
        platform::log(QStringLiteral("Tovrika video: no file written (exit %1)%2")
                          .arg(end.exitCode)
                          .arg(stderrText.isEmpty() ? QString() : ": " + stderrText.left(300)));
    }
    file_.clear();
    notifications_.post(stateChangedNotification);
    if (observer_) observer_(saved);
}

} // namespace tovrika
