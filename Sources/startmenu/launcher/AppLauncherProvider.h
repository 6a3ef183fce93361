#pragma once
// The launcher's side of its seam: the composition root hands it to the start menu. It owns the
// launcher window.
#include "api/AppLauncherControl.h"
#include "startmenu/launcher/AppLauncher.h"

#include <memory>

namespace tovrika {

class AppLauncherProvider : public AppLauncherControl {
public:
    explicit AppLauncherProvider(startmenu::AppLauncherServices services);
    ~AppLauncherProvider() override;
    void openAppLauncher() override;
    void closeAppLauncher();
    startmenu::AppLauncher& launcher() { return *launcher_; }

private:
    std::unique_ptr<startmenu::AppLauncher> launcher_;
};

} // namespace tovrika
