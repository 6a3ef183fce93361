#pragma once
// What the running program installs where this session has no counterpart of a service (no X11
// keyboard on Wayland, no clipboard without a GUI application): every request answers "not
// supported" and the log says so once per service.
#include "platform/Accessibility.h"
#include "platform/DockWindows.h"
#include "platform/EventTaps.h"
#include "platform/GlobalPointer.h"
#include "platform/InputSources.h"
#include "platform/Pasteboard.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"

#include <QString>

namespace tovrika::platform::linux_backend {

// No tap can be made and nothing posted; the Fn and command-key remaps do not apply. `reason` says
// why this session has no keyboard hooks ("no display"), so nobody waits for a grant that cannot help.
class UnsupportedEventTaps : public EventTaps {
public:
    explicit UnsupportedEventTaps(QString reason) : reason_(std::move(reason)) {}
    std::optional<TapId> createTap(EventMask mask, Callback callback, bool listenOnly = false) override;
    void removeTap(TapId) override {}
    void setTapEnabled(TapId, bool) override {}
    bool isTapEnabled(TapId) const override { return false; }
    std::shared_ptr<EventSource> createSource() override;
    void post(const Event& event) override;
    bool remapsFnAndCommandKeys() const override { return false; }
    std::optional<QString> unsupportedReason() const override { return reason_; }

private:
    QString reason_;
};

// No sources, none current, nothing selectable.
class UnsupportedInputSources : public InputSources {
public:
    QList<InputSourceRef> keyboardSources() const override { return {}; }
    InputSourceRef currentKeyboardSource() const override { return nullptr; }
    bool select(const InputSourceRef& source) override;
    ObserverToken addSelectionObserver(std::function<void()>) override { return 0; }
    void removeSelectionObserver(ObserverToken) override {}
};

// Always empty; writes are dropped.
class UnsupportedPasteboard : public Pasteboard {
public:
    qint64 changeCount() const override { return 0; }
    QList<Item> items() const override { return {}; }
    void clearContents() override {}
    void writeItems(const QList<Item>& items) override;
};

// No display the program can read: no screens, no other windows, no pointer, no dock strip.
class UnsupportedScreens : public Screens {
public:
    QList<Screen> screens() const override { return {}; }
    ObserverToken addObserver(Handler) override { return 0; }
    void removeObserver(ObserverToken) override {}
};

class UnsupportedWindows : public WindowServer, public Accessibility {
public:
    QList<WindowInfo> windowList(bool onScreenOnly = true) const override;
    void windowImage(WindowNumber number, ImageHandler done) override;
    void screenImage(const QRectF& rect, ImageHandler done) override;
    // The list is never readable, so it never changes: nobody needs to look again on a timer.
    std::optional<quint64> addListObserver(ListHandler) override { return ++listTokens_; }
    void removeListObserver(quint64) override {}

    QList<WindowElement> windows(qint64) const override { return {}; }
    // Unreadable rather than empty: nobody may take this for "no windows left".
    std::optional<QList<WindowElement>> readableWindows(qint64) const override { return std::nullopt; }
    std::optional<WindowElement> window(WindowNumber) const override { return std::nullopt; }
    bool setPosition(WindowNumber, const QPointF&) override;
    bool setSize(WindowNumber, const QSizeF&) override;
    bool raise(WindowNumber) override;
    bool setMinimized(WindowNumber, bool) override;
    bool close(WindowNumber) override;
    std::optional<WindowElement> windowAtPoint(const QPointF&) const override { return std::nullopt; }
    std::optional<WindowElement> focusedWindow() const override { return std::nullopt; }
    std::optional<bool> focusedElementIsEditable() const override { return std::nullopt; }

private:
    quint64 listTokens_ = 0;
};

class UnsupportedPointer : public GlobalPointer {
public:
    ObserverToken addMonitor(Handler) override;
    void removeMonitor(ObserverToken) override {}
    QPointF cursorPosition() const override { return {}; }
    double doubleClickInterval() const override { return 0.5; }
};

class UnsupportedDockWindows : public DockWindows {
public:
    bool makeDock(quint64 window, Edge edge, const QRect& strip) override;
};

} // namespace tovrika::platform::linux_backend
