#pragma once
#include "api/ShellActions.h"
#include "support/doubles/CallLog.h"

namespace tovrika::test {

class RecordingShellActions : public ShellActions, public Recorder {
public:
    explicit RecordingShellActions(std::shared_ptr<CallLog> log = nullptr) : Recorder(std::move(log)) {}
    void showMessage(const QString& text) override { record("showMessage(" + text + ")"); }
    TOVRIKA_RECORD(openSettingsWindow)
    TOVRIKA_RECORD(showHelpWindow)
    TOVRIKA_RECORD(startUpdateManager)
    TOVRIKA_RECORD(checkForUpdates)
    TOVRIKA_RECORD(createWebApp)
};

} // namespace tovrika::test
