#pragma once
// Every provider double on one shared call log, for tests of the callers that reach several
// subsystems (the shell, the event tap, the tray), which are handed them.
#include "support/doubles/RecordingCaptureActions.h"
#include "support/doubles/RecordingClipboardActions.h"
#include "support/doubles/RecordingDesktopActions.h"
#include "support/doubles/RecordingShellActions.h"
#include "support/doubles/RecordingStartMenuControl.h"
#include "support/doubles/RecordingTaskbarControl.h"
#include "support/doubles/RecordingWindowActions.h"

namespace tovrika::test {

struct RecordingFeatures {
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<RecordingShellActions> shell = std::make_shared<RecordingShellActions>(log);
    std::shared_ptr<RecordingTaskbarControl> taskbar = std::make_shared<RecordingTaskbarControl>(log);
    std::shared_ptr<RecordingStartMenuControl> startMenu = std::make_shared<RecordingStartMenuControl>(log);
    std::shared_ptr<RecordingWindowActions> windows = std::make_shared<RecordingWindowActions>(log);
    std::shared_ptr<RecordingDesktopActions> desktop = std::make_shared<RecordingDesktopActions>(log);
    std::shared_ptr<RecordingClipboardActions> clipboard = std::make_shared<RecordingClipboardActions>(log);
    std::shared_ptr<RecordingCaptureActions> capture = std::make_shared<RecordingCaptureActions>(log);

    QStringList& calls() const { return log->calls; }
    bool contains(const QString& call) const { return log->contains(call); }
    int count(const QString& call) const { return log->count(call); }
};

} // namespace tovrika::test
