#pragma once
#include "api/WindowActions.h"
#include "support/doubles/CallLog.h"

#include <QMap>

namespace tovrika::test {

class RecordingWindowActions : public WindowActions,
                               public WindowHotkeyActions,
                               public TaskbarPreviews,
                               public WindowImageWarmer,
                               public Recorder {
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
    void previewMouseMoved(QPointF, std::optional<std::pair<qint64, QRectF>> button, bool overBar) override {
        record(QStringLiteral("previewMouseMoved(%1,%2)").arg(button ? button->first : 0).arg(overBar));
    }
    void dismissPreviews(bool restore, bool animated) override {
        record(QStringLiteral("dismissPreviews(%1,%2)").arg(restore).arg(animated));
    }
    TOVRIKA_RECORD(cancelPreviewShow)
    TOVRIKA_RECORD_BOOL(setPreviewsSuppressedForMenu)
    TOVRIKA_RECORD(startCacheWarmer)
    TOVRIKA_RECORD(stopCacheWarmer)
    void warmAllVisibleWindows(std::function<void()> completion) override {
        record("warmAllVisibleWindows");
        if (completion) completion();
    }
    // Frames the recorded windows have, by window number.
    QMap<quint32, QRectF> frames;
    std::optional<QRectF> windowFrame(quint32 window) {
        if (!frames.contains(window)) return std::nullopt;
        return frames.value(window);
    }
    void setWindowFrame(quint32 window, const QRectF& frame) {
        record(QStringLiteral("setWindowFrame(%1)").arg(window));
        frames.insert(window, frame);
    }
    std::pair<int, int> setWindowFrameGently(quint32 window, const QRectF& frame) {
        record(QStringLiteral("setWindowFrameGently(%1)").arg(window));
        frames.insert(window, frame);
        return {0, 0};
    }
};

} // namespace tovrika::test
