#pragma once
#include "platform/Processes.h"

namespace tovrika {

namespace platform {
class Bundle;
class Scheduler;
class SessionInstances;
class Workspace;
} // namespace platform

// Tidies up after earlier runs before a menu-bar edition starts its features. Each step reports
// only through the log and never fails the start, and each sees only this session: helpers and
// copies of the same user on another display are left alone.
class StartupCleanup {
public:
    // Without the session's instances no earlier copy can be told apart from another session's.
    StartupCleanup(platform::Processes& processes, const platform::Bundle& bundle,
                   platform::Workspace& workspace, platform::Scheduler& scheduler,
                   platform::SessionInstances* instances);

    // Kills the speech helpers that ended copies of this session recorded and left running; counts
    // the kills that succeeded.
    void killOrphanedHelpers();
    // Whether the process runs the speech helper's executable of a suite bundle.
    static bool isSpeechHelper(const platform::ProcessInfo& process);
    // Asks the earlier copy of this edition in this session (the owner of its name on the session
    // bus) to quit, and forces it 1.5 s later; then takes the name.
    void terminateOtherInstances();
    // Deletes the update package, the paste staging folder and dictation recordings older than an
    // hour, and the unfinished settings files of writers that died.
    void removeStaleTempFiles();
    // Makes the stores of user content that older versions left readable by every account
    // owner-only again (Paths::privateStores()).
    static void tightenPrivateStores();

    static constexpr double terminationGrace = 1.5;
    static constexpr double staleAge = 3600;
    // The speech helper's executable inside the suite's bundle.
    static constexpr const char* speechHelperPath = "Contents/Resources/whisper/frozen/transcribe/transcribe";

private:
    platform::Processes& processes_;
    const platform::Bundle& bundle_;
    platform::Workspace& workspace_;
    platform::Scheduler& scheduler_;
    platform::SessionInstances* instances_;
};

} // namespace tovrika
