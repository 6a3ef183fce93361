#pragma once
// The one global event hook of both menu-bar editions: every key press, modifier change, left
// click and scroll of all applications passes through handle(), which lets it pass, changes it in
// place, or swallows it. Hotkey actions are queued on the main queue, never run in the callback.
#include "app/Settings.h"
#include "keyboard/AutoSwitcher.h"
#include "keyboard/EventTapHooks.h"
#include "keyboard/KeyboardServices.h"
#include "keyboard/ModifierTapDetector.h"
#include "keyboard/ShiftTapDetector.h"
#include "platform/EventTaps.h"
#include "platform/NotificationCenter.h"

#include <QHash>
#include <QPointF>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class EventTap {
public:
    // Without hooks the suite's hotkeys and title-bar clicks pass untouched.
    EventTap(Settings& settings, const KeyboardServices& services, EventTapHooks* hooks = nullptr);
    ~EventTap();
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    // Installs the tap; false (and nothing changed) when the platform refuses, e.g. without
    // Accessibility.
    bool createTap();
    // Once: re-enables or rebuilds the tap after each wake.
    void registerWakeObserver();
    // The callback's body: true lets the (possibly modified) event pass, false swallows it.
    bool handle(platform::Event& event);
    void reEnableAfterWake();
    void teardownTap();
    bool isConvertLayoutHotkey(quint16 keyCode) const;
    // The key combinations handle() swallows as hotkeys in this edition (the convert hotkey, and in
    // the full suite the hooks' hotkeys), for platforms that must hold them back from other
    // programs before they are seen.
    QList<platform::KeyCombination> exclusiveKeys() const;
    bool hasTap() const { return tap_.has_value(); }
    std::optional<platform::TapId> tapId() const { return tap_; }

    static bool isFrontmostOneC(platform::Workspace& workspace);
    void sendOneCDoubleClickKey();

    static constexpr platform::EventMask suiteMask = 0x401406;
    // Key-downs, modifier changes and left mouse-downs, which only end the word being typed.
    static constexpr platform::EventMask switcherMask = 0x1402;
    static const QSet<QString> oneCBundleIDs;

    AutoSwitcher autoSwitcher;
    ModifierTapDetector modifierDetector;
    ShiftTapDetector shiftDetector;
    double punctuationDoubleTapWindow = 0.5;
    double oneCDoubleClickDriftPx = 16;

private:
    bool keyDownSuite(platform::Event& event);
    bool keyDownSwitcher(platform::Event& event);
    bool flagsChanged(platform::Event& event);
    bool leftMouseDown(platform::Event& event);
    bool leftMouseUp(platform::Event& event);
    bool scrollWheel(platform::Event& event);
    void queueConvert();
    void languageSwitchAction();
    void shiftDoubleTapAction();
    bool flag(Settings::Key key) const { return settings_.flag(key); }
    // The punctuation double press is for this layout only.
    bool russianLayoutInUse() const;
    // The focus is in one of the suite's code fields, in this program or the active window of another.
    bool focusIsInCodeField() const;

    Settings& settings_;
    KeyboardServices services_;
    EventTapHooks* hooks_;
    std::optional<platform::TapId> tap_;
    std::optional<platform::ObserverToken> wakeObserver_;
    std::shared_ptr<EventTap*> self_;

    bool swallowNextLeftMouseUp_ = false;
    QPointF lastTitleClickPos_;
    bool demoteTitleClickUp_ = false;
    QHash<int, double> lastShiftedKeyAt_;
    bool isFnKeyHeld_ = false;
    double lastLeftMouseDownAt_ = -1e300;
    QPointF lastLeftMouseDownPos_;
    std::shared_ptr<platform::EventSource> oneCEventSource_;
    bool oneCSourceTried_ = false;
};

} // namespace tovrika
