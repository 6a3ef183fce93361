#pragma once
// What dictation offers the capture provider, which hands it on to the shell, the event tap and
// the tray.
namespace tovrika {

class DictationActions {
public:
    virtual ~DictationActions() = default;
    // Starts a dictation, or ends the running one and has it recognised.
    virtual void toggleDictation() = 0;
    // Re-arms the idle timer that quits the speech helper.
    virtual void scheduleSpeechIdleShutdown() = 0;
};

} // namespace tovrika
