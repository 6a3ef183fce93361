#pragma once
#include "api/StartMenuControl.h"
#include "support/doubles/CallLog.h"

namespace tovrika::test {

class RecordingStartMenuControl : public StartMenuControl, public Recorder {
public:
    explicit RecordingStartMenuControl(std::shared_ptr<CallLog> log = nullptr) : Recorder(std::move(log)) {}
    bool startButton = true;
    bool showAllApps() override {
        record("showAllApps");
        return startButton;
    }
};

} // namespace tovrika::test
