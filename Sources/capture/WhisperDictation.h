#pragma once

namespace tovrika {

// Local dictation: records, hands the file to the speech helper and types the text.
class WhisperDictation {
public:
    static WhisperDictation& shared();
    void toggle() { recording_ = !recording_; }
    bool isRecording() const { return recording_; }

private:
    bool recording_ = false;
};

} // namespace tovrika
