#pragma once
// What dictation needs of a sound recorder; the capture's SoundRecorder is one.
#include <QString>

namespace tovrika {

class LevelRecorder {
public:
    // The error start() gives when the system has no input device at all.
    static constexpr const char* noInputDevice = "no audio input device";
    virtual ~LevelRecorder() = default;
    virtual bool start(const QString& path, QString* error) = 0;
    // Average power in dBFS since the previous call; -160 when nothing came.
    virtual double averagePower() = 0;
    // Finishes the file. False (with the reason) when no valid file was written.
    virtual bool stop(QString* error = nullptr) = 0;
};

} // namespace tovrika
