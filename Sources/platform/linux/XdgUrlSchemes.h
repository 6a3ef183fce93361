#pragma once
#include "platform/Bundle.h"
#include "platform/Processes.h"

namespace tovrika::platform::linux_backend {

// Registers the URL schemes the bundle's information dictionary declares (CFBundleURLTypes) with
// the desktop: a desktop entry <identifier>.desktop in the user's applications folder that opens
// such addresses with this executable, made their default handler. Rewritten only when it changed.
// Returns the entry's path, or an empty text when the bundle declares no scheme.
QString registerUrlSchemes(const Bundle& bundle, const QString& executablePath, Processes& processes);

} // namespace tovrika::platform::linux_backend
