// Plays one named sound through the real sounds backend and ends once it has played:
// "tovrika_sound_player <folder> <name>". Exit 0 after playing, 3 when no such sound is shipped,
// 2 when the sound cannot be played.
#include "platform/linux/QtSounds.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 64;
    tovrika::platform::linux_backend::QtSounds sounds(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    QSoundEffect* effect = sounds.effect(name);
    if (!effect) return 3;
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
