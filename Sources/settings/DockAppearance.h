#pragma once

namespace tovrika {

// Writes the stored Dock icon size (when above 0) and magnification to the Dock's preferences and
// restarts the Dock. Failures of the commands are not reported.
void applyDockAppearance();

} // namespace tovrika
