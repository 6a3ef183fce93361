#pragma once
#include "platform/Processes.h"

namespace tovrika {

// Tidies up after earlier runs before a menu-bar edition starts its features. Each step reports
// only through the log and never fails the start, and each sees only this session: helpers and
// copies of the same user on another display are left alone.
struct StartupCleanup {
    StartupCleanup() = delete;
    // Kills the speech helpers that ended copies of this session recorded and left running; counts
    // the kills that succeeded.
    static void killOrphanedHelpers();
    // Whether the process runs the speech helper's executable of a suite bundle.
    static bool isSpeechHelper(const platform::ProcessInfo& process);
    // Asks the earlier copy of this edition in this session (the owner of its name on the session
    // bus) to quit, and forces it 1.5 s later; then takes the name.
    static void terminateOtherInstances();
    // Deletes the update package, the paste staging folder and dictation recordings older than an
    // hour, and the unfinished settings files of writers that died.
    static void removeStaleTempFiles();
    // Makes the stores of user content that older versions left readable by every account
    // owner-only again (Paths::privateStores()).
    static void tightenPrivateStores();

    static constexpr double terminationGrace = 1.5;
    static constexpr double staleAge = 3600;
    // The speech helper's executable inside the suite's bundle.
    static constexpr const char* speechHelperPath = "Contents/Resources/whisper/frozen/transcribe/transcribe";
};

} // namespace tovrika
