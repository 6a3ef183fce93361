#pragma once
// Microphone recording into mono AAC ".m4a" files, with a level meter.
#include "api/LevelRecorder.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace tovrika {
namespace platform {
class Processes;
}

// Where samples come from: signed 16-bit, mono, at SoundRecorder::sampleRate. The microphone in the running
// program; a file or generated samples in tests.
class SoundSource {
public:
    using Sink = std::function<void(const QByteArray& samples)>;
    virtual ~SoundSource() = default;
    virtual bool start(Sink sink, std::function<void()> endedByItself, QString* error) = 0;
    virtual void stop() = 0;
};

// The default input device through Qt Multimedia.
std::unique_ptr<SoundSource> makeMicrophoneSource();

// Samples handed in by the caller (a decoded file, generated sound).
class BufferSoundSource : public SoundSource {
public:
    bool start(Sink sink, std::function<void()> endedByItself, QString* error) override;
    void stop() override;
    bool running() const { return running_; }
    void feed(const QByteArray& samples);
    // The source ends without being stopped, as an unplugged device does.
    void end();

private:
    Sink sink_;
    std::function<void()> ended_;
    bool running_ = false;
};

class SoundRecorder : public LevelRecorder {
public:
    // The rate samples are taken at, and the file's rate unless another one is asked for.
    static constexpr int sampleRate = 44100;
    // What the speech recogniser takes.
    static constexpr int speechRate = 16000;
    // `processes` runs the encoder; without it nothing is encoded and stop() fails.
    SoundRecorder(std::unique_ptr<SoundSource> source, std::shared_ptr<platform::Processes> processes,
                  int fileRate = sampleRate);
    // A recorder of the given input whose file the speech recogniser takes: 16 kHz mono.
    static std::unique_ptr<SoundRecorder> forSpeech(std::unique_ptr<SoundSource> source,
                                                    std::shared_ptr<platform::Processes> processes);
    ~SoundRecorder() override;
    bool start(const QString& path, QString* error) override;
    double averagePower() override;
    bool stop(QString* error = nullptr) override;
    bool isRecording() const { return recording_; }
    // Called when the source ended without stop() (device gone); the recorder has stopped.
    std::function<void()> onEndedByItself;

    // The dBFS of a block of samples.
    static double power(const QByteArray& samples);

private:
    void take(const QByteArray& samples);
    std::unique_ptr<SoundSource> source_;
    // Shared: a recorder dropped with the rest of the program still encodes.
    std::shared_ptr<platform::Processes> processes_;
    int fileRate_;
    QString path_;
    QFile raw_;
    bool recording_ = false;
    double sumSquares_ = 0;
    qint64 count_ = 0;
};

} // namespace tovrika
