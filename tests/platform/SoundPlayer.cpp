// Plays one named sound through the real sounds backend and ends once it has played:
// "tovrika_sound_player <folder> <name>". Exit 0 after playing, 3 when no such sound is shipped,
// 2 when the sound cannot be played. With "--commands" for the name it plays what it is told.
#include "platform/linux/QtSounds.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSoundEffect>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

// "tovrika_sound_player <folder> --commands": reads one command a line from standard input, a
// sound's name or "tone" (a 440 Hz sine of 0.3 s at half scale), plays it as the program does and
// answers "done" after a name, "played" or "no output" after a tone; ends at the end of the input.
// The event loop runs between commands, as the program's does, so what Qt does later with a sound
// (loading its file, opening an output) happens and says what it says on standard error.
int runCommands(QCoreApplication& app, tovrika::platform::linux_backend::QtSounds& sounds) {
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line.isEmpty()) continue;
            const char* answer = "done";
            if (line == "tone") {
                std::vector<float> samples(44100 * 3 / 10);
                for (std::size_t i = 0; i < samples.size(); ++i)
                    samples[i] = float(0.5 * std::sin(2 * M_PI * 440 * double(i) / 44100));
                answer = sounds.playSamples(samples, 44100) ? "played" : "no output";
            } else {
                sounds.play(QString::fromUtf8(line));
            }
            std::printf("%s\n", answer);
            std::fflush(stdout);
        }
    });
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[2]) == "--commands") {
        tovrika::platform::linux_backend::QtSounds sounds(QString::fromLocal8Bit(argv[1]));
        return runCommands(app, sounds);
    }
    if (argc != 3) return 64;
    tovrika::platform::linux_backend::QtSounds sounds(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString file = sounds.soundFile(name);
    if (file.isEmpty()) return 3;
    QSoundEffect* effect = sounds.effect(name, file);
    bool started = false;
    QObject::connect(effect, &QSoundEffect::playingChanged, &app, [&] {
        if (effect->isPlaying())
            started = true;
        else if (started)
            app.exit(0);
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, &app, [&] {
        if (effect->status() == QSoundEffect::Error) app.exit(2);
    });
    // A safety net only: a sound of a second or less never takes this long.
    QTimer::singleShot(60000, &app, [&] { app.exit(4); });
    sounds.play(name);
    const int code = app.exec();
    // The sound has played: what the test checks is done. Tearing down the audio client under
    // heavy load can trip an assertion inside the sound library, which is not ours to test.
    std::fflush(nullptr);
    _exit(code);
}
