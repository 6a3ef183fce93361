#include "platform/linux/QtSounds.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <list>
#include <optional>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <thread>

namespace tovrika::platform::linux_backend {

// Sounds played on the sound server directly: each play connects afresh, so a server that started
// after the program is found, and writes its samples on a thread of its own, which ends once the
// server has played them.
class ServerPlayback {
public:
    ~ServerPlayback() {
        for (Player& p : players_)
            p.thread.join();
    }
    bool play(QByteArray pcm, const pa_sample_spec& spec) {
        reap();
        int code = 0;
        pa_simple* stream = pa_simple_new(nullptr, "Tovrika", PA_STREAM_PLAYBACK, nullptr, "Sound", &spec,
                                          nullptr, nullptr, &code);
        if (!stream) {
            logToService(QString("Tovrika: no output on the sound server: %1").arg(pa_strerror(code)));
            return false;
        }
        Player& player = players_.emplace_back();
        player.thread = std::thread([stream, pcm = std::move(pcm), done = &player.done] {
            int code = 0;
            if (pa_simple_write(stream, pcm.constData(), size_t(pcm.size()), &code) == 0)
                pa_simple_drain(stream, &code);
            pa_simple_free(stream);
            done->store(true);
        });
        return true;
    }

private:
    struct Player {
        std::thread thread;
        std::atomic<bool> done = false;
    };
    void reap() {
        for (auto it = players_.begin(); it != players_.end();)
            if (it->done) {
                it->thread.join();
                it = players_.erase(it);
            } else {
                ++it;
            }
    }
    std::list<Player> players_; // a list: each thread holds its own `done`
};

namespace {

struct Wave {
    QByteArray pcm;
    pa_sample_spec spec{};
};

// The samples and format of a 16-bit PCM WAV file (the shipped sounds); nothing for any other file.
std::optional<Wave> readWave(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray all = file.read(16 << 20);
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE") return std::nullopt;
    std::optional<Wave> wave;
    for (qsizetype at = 12; at + 8 <= all.size();) {
        const QByteArray id = all.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(all.constData() + at + 4);
        const qsizetype body = at + 8;
        if (size > quint64(all.size() - body)) return std::nullopt;
        const char* d = all.constData() + body;
        if (id == "fmt " && size >= 16) {
            const quint16 format = qFromLittleEndian<quint16>(d),
                          channels = qFromLittleEndian<quint16>(d + 2);
            const quint32 rate = qFromLittleEndian<quint32>(d + 4);
            if (format != 1 || qFromLittleEndian<quint16>(d + 14) != 16 || channels == 0 || channels > 8 ||
                rate == 0)
                return std::nullopt;
            wave = Wave{{}, {PA_SAMPLE_S16LE, rate, uint8_t(channels)}};
        } else if (id == "data" && wave) {
            wave->pcm = all.mid(body, size);
            return wave;
        }
        at = body + qsizetype(size) + (size & 1);
    }
    return std::nullopt;
}

bool qtHasOutput() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

// Qt reads an effect's file on a loading thread of its own, which goes on after the effect is
// deleted. At the process's exit Qt's sample cache waits for that thread while it holds the lock
// that a load takes when its file is read: a load still under way then never ends, nor does the
// exit. So the effects go only once their files are read (or failed to be).
constexpr int kLoadWaitMs = 10000;
void waitForLoads(const QList<QSoundEffect*>& effects) {
    const auto loading = [&effects] {
        return std::any_of(effects.begin(), effects.end(),
                           [](const QSoundEffect* e) { return e->status() == QSoundEffect::Loading; });
    };
    if (!QCoreApplication::instance() || !loading()) return;
    QEventLoop loop;
    // A file Qt never reports on (no end to the wait) must not keep the program from ending.
    QTimer::singleShot(kLoadWaitMs, &loop, &QEventLoop::quit);
    for (QSoundEffect* e : effects)
        QObject::connect(e, &QSoundEffect::statusChanged, &loop, [&] {
            if (!loading()) loop.quit();
        });
    if (loading()) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// The samples playing through Qt; the sink goes before the data it reads.
struct QtSounds::Sink {
    std::unique_ptr<QBuffer> data;
    std::unique_ptr<QAudioSink> sink;
};

QtSounds::QtSounds(QString folder)
    : folder_(std::move(folder)), sink_(std::make_unique<Sink>()),
      server_(std::make_unique<ServerPlayback>()) {}

QtSounds::~QtSounds() {
    waitForLoads(effects_.values());
    qDeleteAll(effects_);
}

QString QtSounds::soundFile(const QString& name) {
    if (auto it = files_.constFind(name); it != files_.constEnd()) return *it;
    // Names come from the program itself, but a path separator must never leave the folder.
    QString path;
    const QFileInfo file(folder_ + "/" + name + ".wav");
    if (!name.isEmpty() && !name.contains('/') && file.isFile())
        path = file.absoluteFilePath();
    else
        logToService("Tovrika: no sound named " + name);
    files_.insert(name, path);
    return path;
}

QSoundEffect* QtSounds::effect(const QString& name, const QString& path) {
    if (auto it = effects_.constFind(name); it != effects_.constEnd()) return *it;
    auto* made = new QSoundEffect;
    made->setSource(QUrl::fromLocalFile(path));
    effects_.insert(name, made);
    return made;
}

void QtSounds::play(const QString& name) {
    const QString path = soundFile(name);
    if (path.isEmpty()) return;
    // An effect is made only while Qt has an output: one made without it warns, once its file has
    // loaded, that there is no audio device, although the sound plays on the sound server below.
    if (qtHasOutput()) {
        // A play before the file has loaded is kept and starts once it has.
        effect(name, path)->play();
        return;
    }
    const std::optional<Wave> wave = readWave(path);
    if (!wave || !server_->play(wave->pcm, wave->spec)) logToService("Tovrika: no audio output for " + name);
}

bool QtSounds::playSamples(const std::vector<float>& samples, int sampleRate) {
    if (samples.empty() || sampleRate <= 0) return false;
    const QByteArray pcm(reinterpret_cast<const char*>(samples.data()),
                         qsizetype(samples.size() * sizeof(float)));
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return server_->play(pcm, {PA_SAMPLE_FLOAT32LE, uint32_t(sampleRate), 1});
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) return false;
    if (sink_->sink) sink_->sink->stop();
    sink_->sink.reset();
    sink_->data = std::make_unique<QBuffer>();
    sink_->data->setData(pcm);
    sink_->data->open(QIODevice::ReadOnly);
    sink_->sink = std::make_unique<QAudioSink>(device, format);
    sink_->sink->start(sink_->data.get());
    return sink_->sink->error() == QAudio::NoError;
}

} // namespace tovrika::platform::linux_backend
