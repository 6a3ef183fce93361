#pragma once
// A running application's icon: its desktop entry's theme name or file, else a generic one.
#include "platform/Workspace.h"

#include <QIcon>

namespace tovrika {

QIcon applicationIcon(const platform::RunningApplication& app);

} // namespace tovrika
