#pragma once
#include "platform/sim/SimWorkspace.h"

namespace tovrika::platform::linux_backend {

// Opens things for real (xdg-open, bundle executables); the table of running applications lists
// the current user's processes that run from an ".app" bundle. Addresses of the other system's
// settings panes never reach xdg-open: the accessibility pane opens this desktop's accessibility
// settings where one is known, any other pane only logs.
class LinuxWorkspace : public sim::SimWorkspace {
public:
    QList<RunningApplication> runningApplications() const override;
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    std::optional<qint64> openApplication(const QString& bundlePath, const QStringList& arguments) override;
    bool reveal(const QString& path) override;
    bool terminate(qint64 pid) override;

private:
    bool openSettingsPane(const QUrl& url);
};

// The executable inside a bundle, from its Info.plist (CFBundleExecutable) or its folder name.
QString bundleExecutable(const QString& bundlePath);

} // namespace tovrika::platform::linux_backend
