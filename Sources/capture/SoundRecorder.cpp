#include "capture/SoundRecorder.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Processes.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <thread>

namespace tovrika {
namespace {

// The sound server's default input, connected to afresh at each start. Qt's audio engine connects
// to the server once, at its first use, and never sees a server that starts (or starts again)
// later. Blocks of 50 ms are read on a thread of their own and handed to the main thread.
class SoundServerSource : public SoundSource {
public:
    ~SoundServerSource() override { stop(); }
    bool start(Sink sink, std::function<void()> endedByItself, QString* error) override {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(SoundRecorder::sampleRate), 1};
        constexpr uint32_t blockBytes = SoundRecorder::sampleRate / 20 * 2;
        const pa_buffer_attr attr{uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1), blockBytes};
        int code = 0;
        stream_ = pa_simple_new(nullptr, "Tovrika", PA_STREAM_RECORD, nullptr, "Recording", &spec, nullptr,
                                &attr, &code);
        if (!stream_) {
            platform::log(QString("Tovrika audio: no input on the sound server: %1").arg(pa_strerror(code)));
            if (error) *error = LevelRecorder::noInputDevice;
            return false;
        }
        // Calls queued for the main thread go with this object, so none arrives after stop().
        context_ = std::make_unique<QObject>();
        running_ = true;
        reader_ = std::thread([this, sink = std::move(sink), ended = std::move(endedByItself), blockBytes] {
            QObject* context = context_.get();
            while (running_) {
                QByteArray block(blockBytes, Qt::Uninitialized);
                int code = 0;
                if (pa_simple_read(stream_, block.data(), size_t(block.size()), &code) < 0) {
                    // The server went away: the recording ends as with an unplugged device.
                    if (running_ && ended) QMetaObject::invokeMethod(context, ended, Qt::QueuedConnection);
                    return;
                }
                QMetaObject::invokeMethod(
                    context, [sink, block] { sink(block); }, Qt::QueuedConnection);
            }
        });
        return true;
    }
    void stop() override {
        running_ = false;
        if (reader_.joinable()) reader_.join();
        context_.reset();
        if (stream_) pa_simple_free(stream_);
        stream_ = nullptr;
    }

private:
    pa_simple* stream_ = nullptr;
    std::unique_ptr<QObject> context_;
    std::atomic<bool> running_ = false;
    std::thread reader_;
};

// Qt's default input where its audio engine has one, else the sound server asked afresh.
class MicrophoneSource : public SoundSource {
public:
    bool start(Sink sink, std::function<void()> endedByItself, QString* error) override {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            server_ = std::make_unique<SoundServerSource>();
            if (server_->start(std::move(sink), std::move(endedByItself), error)) return true;
            server_.reset();
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(SoundRecorder::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            if (error) *error = "the input device does not record 44.1 kHz mono";
            return false;
        }
        source_ = std::make_unique<QAudioSource>(device, format);
        io_ = source_->start();
        if (!io_) {
            if (error) *error = "the input device did not start";
            source_.reset();
            return false;
        }
        QObject::connect(io_, &QIODevice::readyRead, io_, [this, sink] { sink(io_->readAll()); });
        QObject::connect(source_.get(), &QAudioSource::stateChanged, source_.get(),
                         [this, endedByItself](QAudio::State state) {
                             if (state == QAudio::StoppedState && source_ &&
                                 source_->error() != QAudio::NoError && endedByItself)
                                 endedByItself();
                         });
        return true;
    }
    void stop() override {
        if (server_) server_->stop();
        server_.reset();
        if (!source_) return;
        source_->disconnect();
        if (io_) io_->disconnect();
        source_->stop();
        source_.reset();
        io_ = nullptr;
    }

private:
    std::unique_ptr<QAudioSource> source_;
    QIODevice* io_ = nullptr;
    std::unique_ptr<SoundServerSource> server_;
};

} // namespace

std::unique_ptr<SoundSource> makeMicrophoneSource() {
    return std::make_unique<MicrophoneSource>();
}

bool BufferSoundSource::start(Sink sink, std::function<void()> endedByItself, QString*) {
    sink_ = std::move(sink);
    ended_ = std::move(endedByItself);
    running_ = true;
    return true;
}

void BufferSoundSource::stop() {
    running_ = false;
}

void BufferSoundSource::feed(const QByteArray& samples) {
    if (running_ && sink_) sink_(samples);
}

void BufferSoundSource::end() {
    if (!running_) return;
    running_ = false;
    if (ended_) ended_();
}

SoundRecorder::SoundRecorder(std::unique_ptr<SoundSource> source,
                             std::shared_ptr<platform::Processes> processes, int fileRate)
    : source_(std::move(source)), processes_(std::move(processes)), fileRate_(fileRate) {}

std::unique_ptr<SoundRecorder> SoundRecorder::forSpeech(std::unique_ptr<SoundSource> source,
                                                        std::shared_ptr<platform::Processes> processes) {
    return std::make_unique<SoundRecorder>(std::move(source), std::move(processes), speechRate);
}

SoundRecorder::~SoundRecorder() {
    if (recording_) stop();
}

double SoundRecorder::power(const QByteArray& samples) {
    const qsizetype n = samples.size() / 2;
    if (n == 0) return -160;
    const auto* s = reinterpret_cast<const qint16*>(samples.constData());
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    const double rms = std::sqrt(sum / n) / 32768.0;
    return rms > 0 ? std::max(-160.0, 20 * std::log10(rms)) : -160.0;
}

bool SoundRecorder::start(const QString& path, QString* error) {
    if (recording_) {
        if (error) *error = "already recording";
        return false;
    }
    path_ = path;
    raw_.setFileName(path + ".pcm");
    // The voice is the user's alone, also in a shared temporary folder: both files are owner-only,
    // and the encoder writes into the file made here, which keeps its mode.
    QFile encoded(path);
    if (!platform::Paths::openPrivate(raw_, QIODevice::WriteOnly | QIODevice::Truncate) ||
        !platform::Paths::openPrivate(encoded, QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        raw_.close();
        return false;
    }
    encoded.close();
    sumSquares_ = 0;
    count_ = 0;
    const bool started = source_->start([this](const QByteArray& b) { take(b); },
                                        [this] {
                                            stop();
                                            if (onEndedByItself) onEndedByItself();
                                        },
                                        error);
    if (!started) {
        raw_.close();
        raw_.remove();
        return false;
    }
    recording_ = true;
    return true;
}

void SoundRecorder::take(const QByteArray& samples) {
    if (!recording_) return;
    raw_.write(samples);
    const qsizetype n = samples.size() / 2;
    const auto* s = reinterpret_cast<const qint16*>(samples.constData());
    for (qsizetype i = 0; i < n; ++i)
        sumSquares_ += double(s[i]) * s[i];
    count_ += n;
}

double SoundRecorder::averagePower() {
    if (count_ == 0) return -160;
    const double rms = std::sqrt(sumSquares_ / count_) / 32768.0;
    sumSquares_ = 0;
    count_ = 0;
    return rms > 0 ? std::max(-160.0, 20 * std::log10(rms)) : -160.0;
}

bool SoundRecorder::stop(QString* error) {
    if (!recording_) return false;
    recording_ = false;
    source_->stop();
    raw_.close();
    // AAC in an MPEG-4 container, mono, resampled when the file's rate differs from the input's.
    const QStringList arguments{"-nostdin", "-y",
                                "-v",       "error",
                                "-f",       "s16le",
                                "-ar",      QString::number(sampleRate),
                                "-ac",      "1",
                                "-i",       raw_.fileName(),
                                "-ar",      QString::number(fileRate_),
                                "-c:a",     "aac",
                                "-b:a",     "96k",
                                "-f",       "mp4",
                                path_};
    platform::ProcessResult ffmpeg; // not started without a process service
    if (processes_) ffmpeg = processes_->run("ffmpeg", arguments, {}, 60);
    const bool ok = ffmpeg.ok() && QFileInfo(path_).size() > 0;
    if (!ok && error)
        *error = !ffmpeg.started ? QStringLiteral("ffmpeg did not start")
                                 : QString::fromUtf8(ffmpeg.standardError).trimmed().left(300);
    raw_.remove();
    return ok;
}

} // namespace tovrika
