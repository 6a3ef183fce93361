#pragma once
// What the event tap asks of the rest of the suite: the chords it does not own itself and the
// clicks on other programs' title bars and window buttons. The shell answers (`GlobalHotkeys`);
// a tap without hooks lets those keys and clicks pass.
#include "platform/EventTaps.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace tovrika {

class EventTapHooks {
public:
    virtual ~EventTapHooks() = default;
    // True when the chord is one of the suite's hotkeys: its action is queued and the key swallowed.
    virtual bool handleHotkey(quint16 keyCode, quint64 flags) = 0;
    // The chords handleHotkey may swallow, for platforms that must hold them back from other
    // programs before they are seen.
    virtual QList<platform::KeyCombination> hotkeys() const = 0;
    // Points are Qt global coordinates, as events and window frames carry them.
    virtual bool isTitleBarArea(QPointF topLeft) = 0;
    virtual bool handleTitleBarDoubleClick(QPointF topLeft) = 0;
    // True when the press belongs to a minimize button the suite handles: swallow it.
    virtual bool minimizeHandleMouseDown(QPointF at) = 0;
    virtual void closeButtonHandleMouseDown(QPointF at) = 0;
    // A transient centred message.
    virtual void showMessage(const QString& text) = 0;
    // True while the keyboard focus is in one of the suite's own code fields (the calculator's
    // formula fields and console): the layout switcher leaves what is typed there alone.
    virtual bool focusIsOwnCodeInput() = 0;
};

} // namespace tovrika
