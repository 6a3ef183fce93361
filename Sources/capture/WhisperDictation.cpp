#include "capture/WhisperDictation.h"

namespace tovrika {

WhisperDictation& WhisperDictation::shared() {
    static WhisperDictation dictation;
    return dictation;
}

} // namespace tovrika
