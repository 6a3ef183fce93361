#pragma once
// The launcher's side of its seam: the running program installs one as the AppLauncherControl.
#include "startmenu/AppLauncherControl.h"

namespace tovrika {

class AppLauncherProvider : public AppLauncherControl {
public:
    AppLauncherProvider();
    void openAppLauncher() override;
    void closeAppLauncher() override;
};

} // namespace tovrika
