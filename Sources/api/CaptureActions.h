#pragma once
// What dictation and capture offer the other subsystems, one interface per caller's need: the
// tray's shortcuts, the hotkeys, and the delegate; and the notifications the recorders post when
// they start or stop. `CaptureProvider` implements them all.
namespace tovrika {

class CaptureShortcuts {
public:
    virtual ~CaptureShortcuts() = default;
    virtual void captureScreenshot() = 0;
    virtual void toggleLocalDictation() = 0;
};

class CaptureHotkeyActions : public CaptureShortcuts {
public:
    static constexpr const char* providerName = "capture";
    virtual void toggleAudioRecording() = 0;
    // An area the user picks.
    virtual void startAreaScreenVideo() = 0;
};

class CaptureActions {
public:
    static constexpr const char* audioRecorderStateNotification = "TovrikaAudioRecorderState";
    static constexpr const char* screenVideoStateNotification = "TovrikaScreenVideoState";

    virtual ~CaptureActions() = default;
    virtual bool isAudioRecording() = 0;
    virtual void toggleAudioRecording() = 0;
    // Stops and saves a running recording; does nothing without one.
    virtual void stopAudioRecording() = 0;
    virtual bool isScreenVideoRecording() = 0;
    // The main screen.
    virtual void startScreenVideo() = 0;
    // An area the user picks.
    virtual void startAreaScreenVideo() = 0;
    // Interrupts the capture tool, which ends and saves the video.
    virtual void interruptScreenVideo() = 0;
    virtual void captureScreenshot() = 0;
    virtual void startScreenRecordingMonitor() = 0;
    virtual void ensureScreenshotLocation() = 0;
    // Re-arms the idle timer that quits the speech helper.
    virtual void scheduleSpeechIdleShutdown() = 0;
};

} // namespace tovrika
