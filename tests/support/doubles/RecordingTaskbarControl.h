#pragma once
#include "api/TaskbarControl.h"
#include "support/doubles/CallLog.h"

#include <QHash>

namespace tovrika::test {

// Records the bar's entries; the queries answer the fields below.
class RecordingTaskbarControl : public TaskbarControl,
                                public TaskbarHotkeyActions,
                                public TaskbarPlacement,
                                public TrayButtonLocator,
                                public Recorder {
public:
    explicit RecordingTaskbarControl(std::shared_ptr<CallLog> log = nullptr) : Recorder(std::move(log)) {}

    bool adjustedDock = false, hiddenClock = false, titleBar = false, titleBarDoubleClick = false;
    // Geometry answers: without them, no bar is shown anywhere.
    std::optional<QRectF> usable;
    std::optional<double> topEdge;
    QHash<QString, QRectF> trayButtons;

    TOVRIKA_RECORD(startTaskbar)
    TOVRIKA_RECORD_BOOL(teardownTaskbar)
    TOVRIKA_RECORD(refreshStartButtonIcon)
    bool dockAdjusted() override { return adjustedDock; }
    bool menuBarClockHidden() override { return hiddenClock; }
    TOVRIKA_RECORD_BOOL(setSystemMenuBarClockHidden)
    TOVRIKA_RECORD(restoreDock)
    TOVRIKA_RECORD(restoreMenuBarClock)
    TOVRIKA_RECORD(lockDock)
    TOVRIKA_RECORD(unlockDock)
    TOVRIKA_RECORD(ensureDockOutOfTheWay)
    TOVRIKA_RECORD(toggleShowDesktop)
    TOVRIKA_RECORD(postVpnTrayQuery)
    bool isTitleBarArea(QPointF) override { return titleBar; }
    bool handleTitleBarDoubleClick(QPointF) override {
        record("handleTitleBarDoubleClick");
        return titleBarDoubleClick;
    }
    QRectF usableFrame(const QRectF&, const QRectF& visibleFrame) override {
        return usable.value_or(visibleFrame);
    }
    std::optional<double> barTopEdge(const QRectF&) override { return topEdge; }
    std::optional<QRectF> trayButtonScreenRect(const QString& trayKey) override {
        record("trayButtonScreenRect(" + trayKey + ")");
        if (!trayButtons.contains(trayKey)) return std::nullopt;
        return trayButtons.value(trayKey);
    }
};

} // namespace tovrika::test
