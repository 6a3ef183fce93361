#pragma once
#include "support/doubles/CallLog.h"
#include "windows/WindowActions.h"

namespace tovrika::test {

class RecordingWindowActions : public WindowActions, public Recorder {
public:
    explicit RecordingWindowActions(std::shared_ptr<CallLog> log = nullptr) : Recorder(std::move(log)) {}
    bool minimizeTakes = false;

    TOVRIKA_RECORD(startComposerPanel)
    TOVRIKA_RECORD(stopComposerPanel)
    TOVRIKA_RECORD_BOOL(setIsolatedAppsMode)
    TOVRIKA_RECORD(startWindowPositions)
    TOVRIKA_RECORD(stopWindowPositions)
    TOVRIKA_RECORD_BOOL(applyTileMarginPreference)
    void snapFocusedWindow(SnapPosition position) override {
        record(QStringLiteral("snapFocusedWindow(%1)").arg(int(position)));
    }
    bool minimizeHandleMouseDown(QPointF) override { return minimizeTakes; }
    void closeButtonHandleMouseDown(QPointF) override { record("closeButtonHandleMouseDown"); }
};

} // namespace tovrika::test
