#pragma once
#include "platform/Workspace.h"

namespace tovrika::test {

inline platform::RunningApplication runningApp(qint64 pid, const QString& identifier, bool active = false) {
    platform::RunningApplication app;
    app.pid = pid;
    app.bundleIdentifier = identifier;
    app.name = identifier.section('.', -1);
    app.active = active;
    return app;
}

} // namespace tovrika::test
