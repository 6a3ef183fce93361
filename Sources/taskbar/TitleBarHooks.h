#pragma once
// A double click in the title band of another application's standard window maximizes it into the
// usable frame above the bar; the next one gives it back its earlier frame.
//
// Where the window manager draws the title bar (it reports its height), the click reaches it
// whatever the event tap answers, and it may maximize on a double click of its own. The hooks then
// wait for its answer: a change of the window's frame or maximized state after the click means it
// acted, and the hooks leave the window to it; only when nothing changes do they act themselves.
#include "platform/Accessibility.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>
#include <utility>

namespace tovrika {

class Settings;
class TaskbarStage;
class InsistentFrames;
namespace platform {
class Defaults;
class Screens;
} // namespace platform

class TitleBarHooks {
public:
    // What the hooks can reach of the platform; a null one they do without.
    struct Services {
        platform::Scheduler& scheduler;
        platform::Defaults& defaults;
        platform::Accessibility* accessibility = nullptr;
        platform::Screens* screens = nullptr;
        platform::GlobalPointer* pointer = nullptr;
    };
    TitleBarHooks(const Settings& settings, TaskbarStage& bar, InsistentFrames& frames,
                  const Services& services)
        : settings_(settings), bar_(bar), frames_(frames), scheduler_(services.scheduler),
          defaults_(services.defaults), accessibility_(services.accessibility), screens_(services.screens),
          globalPointer_(services.pointer) {
        watchDoubleClicks();
    }
    ~TitleBarHooks();
    TitleBarHooks(const TitleBarHooks&) = delete;
    TitleBarHooks& operator=(const TitleBarHooks&) = delete;

    bool isTitleBarArea(QPointF at) const;
    // True when the double click maximized or restored a window, or is left to the window
    // manager's own answer, and was taken.
    bool handleDoubleClick(QPointF at);
    // Ends a wait for the window manager without acting (the bar goes away).
    void stop();
    bool awaitingWindowManager() const { return waiting_.has_value(); }

    // The window manager acts when the button comes up; its answer is awaited this long after that.
    static constexpr double windowManagerAnswer = 0.5;

private:
    struct Action {
        quint32 window = 0;
        QRectF frameAtClick;
        bool maximizedAtClick = false;
        bool maximize = true;
        QRectF target;
    };
    // The window under a double click as it was when the button went down, before the window manager
    // could answer it: the event tap's report of the click comes on a connection of its own and may
    // arrive after the window manager has already moved the window.
    struct Pressed {
        QPointF at;
        double time = 0;
        std::optional<platform::WindowElement> window;
    };
    std::optional<platform::WindowElement> windowAt(QPointF at) const;
    void watchDoubleClicks();
    std::optional<platform::WindowElement> windowAtPress(QPointF at);
    void zlog(const QString& message) const;
    void act(const Action& action);
    void awaitWindowManager(const Action& action);
    void windowNotice(platform::WindowNumber number);
    void pointerEvent(const platform::PointerEvent& event);
    void awaitUntil(double seconds);
    void answerOverdue();
    // True when the window manager changed the window since the click (it acted on the click).
    bool windowManagerActed() const;
    void endWait();

    const Settings& settings_;
    TaskbarStage& bar_;
    InsistentFrames& frames_;
    platform::Scheduler& scheduler_;
    platform::Defaults& defaults_;
    platform::Accessibility* accessibility_;
    platform::Screens* screens_;
    platform::GlobalPointer* globalPointer_;
    // Frames windows had before a title-bar maximize, oldest first, at most 8.
    QList<std::pair<quint32, QRectF>> restoreFrames_;

    std::optional<Action> waiting_;
    bool observing_ = false;
    platform::ObserverToken windowsObserver_ = 0;
    bool monitoring_ = false;
    platform::ObserverToken pointerMonitor_ = 0;
    bool watchingPresses_ = false;
    platform::ObserverToken pressMonitor_ = 0;
    std::optional<Pressed> pressed_;
    std::optional<platform::TimerId> timer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
