#include "keyboard/EventTap.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "keyboard/EventSynthesizer.h"
#include "keyboard/LanguageSwitcher.h"
#include "keyboard/LayoutTranslator.h"
#include "keyboard/SelectionConverter.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/InputSources.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"
#include "platform/StatusBar.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

namespace tovrika {

using platform::Event;
using platform::EventType;
using namespace platform::EventFlags;
using K = Settings::Key;

namespace {

void playSound(platform::Sounds* sounds, const QString& name) {
    if (sounds) sounds->play(name);
}

// Key codes of the dispatcher's tables.
enum : quint16 {
    kReturn = 36,
    kBackslash = 42,
    kGrave = 50,
    kBackspace = 51,
    kFn = 63,
    kHome = 115,
    kPageUp = 116,
    kForwardDelete = 117,
    kEnd = 119,
    kPageDown = 121,
    kLeft = 123,
    kRight = 124,
    kDown = 125,
    kUp = 126,
};

// The punctuation double press: what the second shifted press of the key types instead.
QString punctuationFor(quint16 keyCode) {
    switch (keyCode) {
    case 44:
        return ",";
    case 43:
        return ",";
    case 47:
        return ".";
    default:
        return {};
    }
}

bool isCopyKey(quint16 keyCode) {
    switch (keyCode) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 32:
    case 34:
    case 45:
        return true;
    default:
        return false;
    }
}

std::optional<quint16> fnRemap(quint16 keyCode) {
    switch (keyCode) {
    case kBackspace:
        return kForwardDelete;
    case kUp:
        return kHome;
    case kDown:
        return kEnd;
    case kLeft:
        return kPageUp;
    case kRight:
        return kPageDown;
    case kHome:
        return kPageUp;
    case kEnd:
        return kPageDown;
    case kPageUp:
        return kHome;
    case kPageDown:
        return kEnd;
    default:
        return std::nullopt;
    }
}

QString tr(const char* text) {
    return QCoreApplication::translate("EventTap", text);
}

double doubleClickInterval(platform::StatusBar* bar) {
    if (bar) return bar->doubleClickInterval();
    return 0.5;
}

} // namespace

const QSet<QString> EventTap::oneCBundleIDs = {"com.1c.v8.apps.1cv8", "com.1c.v8.apps.1cv8c"};

EventTap::EventTap(Settings& settings, const KeyboardServices& services, EventTapHooks* hooks)
    : autoSwitcher(settings, services.scheduler, services.synthesizer, services.sources, services.sounds),
      modifierDetector(services.scheduler), shiftDetector(services.scheduler), settings_(settings),
      services_(services), hooks_(hooks), self_(std::make_shared<EventTap*>(this)) {}

EventTap::~EventTap() {
    teardownTap();
    if (wakeObserver_) services_.workspace.removeObserver(*wakeObserver_);
}

bool EventTap::createTap() {
    auto* taps = services_.taps;
    if (!taps) return false;
    const platform::EventMask mask = AppMode::isSwitcher() ? switcherMask : suiteMask;
    std::weak_ptr<EventTap*> weak = self_;
    auto tap = taps->createTap(mask, [weak](Event& event) {
        auto self = weak.lock();
        return self ? (*self)->handle(event) : true;
    });
    if (!tap) return false;
    if (tap_) taps->removeTap(*tap_);
    tap_ = tap;
    taps->setExclusiveKeys(exclusiveKeys());
    return true;
}

QList<platform::KeyCombination> EventTap::exclusiveKeys() const {
    // With Shift too: a selection made with Shift and the arrows is often converted with Shift
    // still held, and the key must not reach the program, which would type over the selection.
    QList<platform::KeyCombination> keys{
        {kBackslash, Command}, {kBackslash, Command | Shift}, {kGrave, Command}, {kGrave, Command | Shift}};
    if (!AppMode::isSwitcher() && hooks_) keys += hooks_->hotkeys();
    return keys;
}

void EventTap::registerWakeObserver() {
    if (wakeObserver_) return;
    std::weak_ptr<EventTap*> weak = self_;
    wakeObserver_ = services_.workspace.addObserver(
        [weak, &scheduler = services_.scheduler](platform::Workspace::Event event,
                                                 const platform::RunningApplication&) {
            if (event != platform::Workspace::Event::didWake) return;
            scheduler.async([weak] {
                if (auto self = weak.lock()) (*self)->reEnableAfterWake();
            });
        });
}

void EventTap::reEnableAfterWake() {
    auto* taps = services_.taps;
    if (taps && tap_) {
        taps->setTapEnabled(*tap_, true);
        if (taps->isTapEnabled(*tap_)) {
            platform::log("Tovrika: event tap re-enabled after wake");
            return;
        }
    }
    platform::log("Tovrika: event tap dead after wake → rebuilding");
    teardownTap();
    if (!createTap()) platform::log("Tovrika: event tap rebuild FAILED after wake");
}

void EventTap::teardownTap() {
    if (!tap_) return;
    if (auto* taps = services_.taps) {
        taps->setExclusiveKeys({});
        taps->setTapEnabled(*tap_, false);
        taps->removeTap(*tap_);
    }
    tap_.reset();
}

bool EventTap::handle(Event& event) {
    const EventType type = event.type();
    if (type == EventType::TapDisabledByTimeout || type == EventType::TapDisabledByUserInput) {
        if (tap_)
            if (auto* taps = services_.taps) taps->setTapEnabled(*tap_, true);
        return true;
    }
    if (event.sourceUserData() == EventSynthesizer::tag) return true;
    // Repeats of a held key that no key-down showed: a chord the switcher never sees (the convert
    // hotkey) finds nothing it could convert or undo, as after a click.
    if (type == EventType::KeyDown && event.integerValue(platform::EventField::KeyboardRepeatsUnseen) > 0 &&
        (event.flags() & (Control | Option | Command)))
        autoSwitcher.handleMouseDown();
    if (AppMode::isSwitcher()) {
        if (type == EventType::KeyDown) return keyDownSwitcher(event);
        if (type == EventType::FlagsChanged) return flagsChanged(event);
        // A click moves the caret in this edition too.
        if (type == EventType::LeftMouseDown) autoSwitcher.handleMouseDown();
        return true;
    }
    switch (type) {
    case EventType::KeyDown:
        return keyDownSuite(event);
    case EventType::FlagsChanged:
        return flagsChanged(event);
    case EventType::LeftMouseDown:
        return leftMouseDown(event);
    case EventType::LeftMouseUp:
        return leftMouseUp(event);
    case EventType::ScrollWheel:
        return scrollWheel(event);
    default:
        return true;
    }
}

bool EventTap::isConvertLayoutHotkey(quint16 keyCode) const {
    if (keyCode == kBackslash) return true;
    if (keyCode != kGrave) return false;
    auto* sources = services_.sources;
    if (!sources) return false;
    const auto current = sources->currentKeyboardSource();
    if (!current) return false;
    const auto c = LayoutTranslator::character(kGrave, current, false);
    return c && (*c == U'ё' || *c == U'Ё');
}

// Converts the selected text; with nothing selected, the word being typed, else the word just
// ended, else undoes the last retype.
void EventTap::queueConvert() {
    std::weak_ptr<EventTap*> weak = self_;
    services_.scheduler.async([weak, s = services_] {
        SelectionConverter::convertSelectionOrFallback(
            s.scheduler, s.synthesizer, s.pasteboard, s.sources,
            [weak] {
                if (auto self = weak.lock()) (*self)->autoSwitcher.runConvertChain();
            },
            s.edit);
    });
}

bool EventTap::keyDownSuite(Event& event) {
    const quint16 keyCode = event.keyCode();
    const quint64 flags = event.flags();
    modifierDetector.contaminated = true;
    if (shiftDetector.shiftWasDown) shiftDetector.contaminated = true;

    if ((flags & Command) && !(flags & (Control | Option)) && isConvertLayoutHotkey(keyCode)) {
        queueConvert();
        return false;
    }
    if (hooks_ && hooks_->handleHotkey(keyCode, flags)) return false;

    const QString punctuation = punctuationFor(keyCode);
    if (!punctuation.isEmpty() && !(flags & (Control | Option | Command)) &&
        flag(K::punctuationRemapsEnabled)) {
        if (!russianLayoutInUse()) {
            lastShiftedKeyAt_.remove(keyCode);
        } else if (flags & (Shift | Fn)) {
            const double now = services_.scheduler.now();
            auto it = lastShiftedKeyAt_.find(keyCode);
            if (it != lastShiftedKeyAt_.end() && now - it.value() < punctuationDoubleTapWindow) {
                lastShiftedKeyAt_.erase(it);
                services_.scheduler.async([&out = services_.synthesizer, punctuation] {
                    out.pressKey(kBackspace, 0);
                    out.pause(0.002);
                    out.sendUnicodeString(punctuation);
                });
                return false;
            }
            lastShiftedKeyAt_[keyCode] = now;
        } else {
            lastShiftedKeyAt_.remove(keyCode);
        }
    }

    if (isCopyKey(keyCode) && flag(K::copyKeysEnabled)) {
        if ((flags & Control) && !(flags & Command)) {
            event.setFlags((flags & ~Control) | Command);
            return true;
        }
        if ((flags & Fn) && !(flags & (Command | Control))) {
            event.setFlags((flags & ~Fn) | Command);
            return true;
        }
    }

    if (!(flags & (Control | Option | Command)) && isFnKeyHeld_ && flag(K::fnNavigationRemapsEnabled)) {
        const auto remapped = fnRemap(keyCode);
        if (remapped || keyCode == kForwardDelete) {
            if (remapped) event.setIntegerValue(platform::EventField::KeyboardKeycode, *remapped);
            if (flags & Fn) event.setFlags(flags & ~(Fn | Command | Option | Control));
            return true;
        }
    }

    if (!flag(K::autoSwitchLayoutEnabled)) return true;
    // A formula is code: "r = 3" must not become Russian, nor the group be left there.
    if (focusIsInCodeField()) {
        autoSwitcher.handleMouseDown(); // as after a click: it saw none of these keys
        return true;
    }
    return !autoSwitcher.handleKeyDown(event, keyCode, flags);
}

bool EventTap::keyDownSwitcher(Event& event) {
    const quint16 keyCode = event.keyCode();
    const quint64 flags = event.flags();
    modifierDetector.contaminated = true;
    if (shiftDetector.shiftWasDown) shiftDetector.contaminated = true;

    if ((flags & Command) && !(flags & (Control | Option)) && isConvertLayoutHotkey(keyCode)) {
        services_.presence.refreshIfNeeded();
        if (!services_.presence.running()) {
            queueConvert();
            return false;
        }
    }
    if (!flag(K::autoSwitchLayoutEnabled)) return true;
    services_.presence.refreshIfNeeded();
    if (services_.presence.running() && services_.presence.foreignAutoSwitch()) return true;
    if (focusIsInCodeField()) {
        autoSwitcher.handleMouseDown();
        return true;
    }
    return !autoSwitcher.handleKeyDown(event, keyCode, flags);
}

// The double press gives the Russian layout a comma and a full stop on the keys where English has
// them. Every other layout types its own marks there, which people type twice on purpose (">>" "<<"
// "??" in English, "__" ";;" in German): the Russian member of the enabled English and Russian pair,
// or without the pair a Russian layout.
bool EventTap::russianLayoutInUse() const {
    auto* sources = services_.sources;
    const auto current = sources ? sources->currentKeyboardSource() : nullptr;
    if (!current) return false;
    if (const auto pair = LayoutTranslator::enabledEnglishAndRussian(sources))
        return LayoutTranslator::sameSource(current, pair->ru);
    return !current->languages.isEmpty() && current->languages.first() == QLatin1String("ru");
}

bool EventTap::focusIsInCodeField() const {
    return (hooks_ && hooks_->focusIsOwnCodeInput()) ||
           (services_.codeFields && services_.codeFields->activeWindowHasCodeFocus());
}

bool EventTap::flagsChanged(Event& event) {
    const quint64 flags = event.flags();
    if (event.keyCode() == kFn) isFnKeyHeld_ = flags & Fn;
    modifierDetector.flagsChanged(
        flags, [this] { languageSwitchAction(); }, [] {});
    shiftDetector.flagsChanged(flags, [this] { shiftDoubleTapAction(); });
    return true;
}

void EventTap::languageSwitchAction() {
    const bool enabled = flag(K::languageSwitchEnabled);
    platform::log(QString("Tovrika: Super+Shift tap detected, languageSwitchEnabled=%1")
                      .arg(enabled ? "true" : "false"));
    if (!enabled) return;
    if (AppMode::isSwitcher()) {
        services_.presence.refreshIfNeeded();
        if (services_.presence.running() && services_.presence.foreignLanguageSwitch()) return;
    }
    LanguageSwitcher::switchToNextInputSource(services_.sources);
}

void EventTap::shiftDoubleTapAction() {
    platform::log("Tovrika: Shift double-tap → toggle auto-switch");
    if (AppMode::isSwitcher()) {
        services_.presence.refreshIfNeeded();
        if (services_.presence.running()) return;
    }
    std::weak_ptr<EventTap*> weak = self_;
    services_.scheduler.async([weak] {
        auto self = weak.lock();
        if (!self) return;
        EventTap& tap = **self;
        const bool on = !tap.flag(K::autoSwitchLayoutEnabled);
        tap.settings_.set(on, K::autoSwitchLayoutEnabled);
        playSound(tap.services_.sounds, on ? "Tink" : "Bottle");
        if (tap.hooks_) tap.hooks_->showMessage(on ? tr("Auto-switch ON") : tr("Auto-switch OFF"));
    });
}

bool EventTap::leftMouseDown(Event& event) {
    using platform::EventField::MouseClickState;
    // A click moves the caret, so the word being typed ends here.
    autoSwitcher.handleMouseDown();
    const QPointF at = event.location();
    const double now = services_.scheduler.now();
    const QPointF d = at - lastTitleClickPos_;
    if (event.integerValue(MouseClickState) >= 2 && std::hypot(d.x(), d.y()) > 16 && hooks_ &&
        hooks_->isTitleBarArea(at)) {
        event.setIntegerValue(MouseClickState, 1);
        demoteTitleClickUp_ = true;
    } else {
        demoteTitleClickUp_ = false;
    }
    lastTitleClickPos_ = at;
    if (event.integerValue(MouseClickState) == 2 && hooks_ && hooks_->handleTitleBarDoubleClick(at)) {
        swallowNextLeftMouseUp_ = true;
        return false;
    }
    if (hooks_ && hooks_->minimizeHandleMouseDown(at)) {
        swallowNextLeftMouseUp_ = true;
        return false;
    }
    if (hooks_ && flag(K::closeButtonQuitsAppEnabled)) hooks_->closeButtonHandleMouseDown(at);
    if (flag(K::oneCDoubleClickToF2Enabled) && isFrontmostOneC(services_.workspace)) {
        const QPointF moved = at - lastLeftMouseDownPos_;
        if (now - lastLeftMouseDownAt_ <= doubleClickInterval(services_.statusBar) &&
            std::hypot(moved.x(), moved.y()) <= oneCDoubleClickDriftPx) {
            platform::log("Tovrika: 1С double-click detected → sending Ctrl+Enter");
            playSound(services_.sounds, "Pop");
            std::weak_ptr<EventTap*> weak = self_;
            platform::Scheduler& scheduler = services_.scheduler;
            scheduler.after(0.2, [weak, &scheduler] {
                auto self = weak.lock();
                if (!self) return;
                (*self)->sendOneCDoubleClickKey();
                scheduler.after(0.05, [weak] {
                    if (auto again = weak.lock()) (*again)->sendOneCDoubleClickKey();
                });
            });
            lastLeftMouseDownAt_ = -1e300;
        } else {
            lastLeftMouseDownAt_ = now;
            lastLeftMouseDownPos_ = at;
        }
    }
    return true;
}

bool EventTap::leftMouseUp(Event& event) {
    if (demoteTitleClickUp_) {
        event.setIntegerValue(platform::EventField::MouseClickState, 1);
        demoteTitleClickUp_ = false;
    }
    if (swallowNextLeftMouseUp_) {
        swallowNextLeftMouseUp_ = false;
        return false;
    }
    return true;
}

bool EventTap::scrollWheel(Event& event) {
    using namespace platform::EventField;
    const bool continuous = event.integerValue(ScrollIsContinuous) != 0;
    if (!flag(continuous ? K::invertTrackpadScrollEnabled : K::invertMouseWheelEnabled)) return true;
    for (int field : {ScrollDeltaAxis1, ScrollDeltaAxis2, ScrollFixedDeltaAxis1, ScrollFixedDeltaAxis2,
                      ScrollPointDeltaAxis1, ScrollPointDeltaAxis2})
        event.setDoubleValue(field, -event.doubleValue(field));
    return true;
}

bool EventTap::isFrontmostOneC(platform::Workspace& workspace) {
    auto front = workspace.frontmostApplication();
    if (!front) return false;
    if (oneCBundleIDs.contains(front->bundleIdentifier)) return true;
    const QString bundleName = QFileInfo(front->bundlePath).fileName().toLower();
    for (const char* prefix : {"1cv8.", "1cv8-", "1cv8c.", "1cv8c-"})
        if (!front->bundlePath.isEmpty() && bundleName.startsWith(prefix)) return true;
    if (front->executablePath.isEmpty()) return false;
    const QString exe = QFileInfo(front->executablePath).fileName().toLower();
    return exe == "1cv8" || exe == "1cv8c";
}

void EventTap::sendOneCDoubleClickKey() {
    auto* taps = services_.taps;
    if (!taps) return;
    if (!oneCSourceTried_) {
        oneCSourceTried_ = true;
        oneCEventSource_ = taps->createSource();
        if (oneCEventSource_) oneCEventSource_->userData = EventSynthesizer::tag;
    }
    if (!oneCEventSource_) return;
    for (bool down : {true, false}) {
        Event key = Event::keyboard(oneCEventSource_.get(), kReturn, down);
        key.setFlags(Control);
        taps->post(key);
    }
}

} // namespace tovrika
