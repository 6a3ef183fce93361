#pragma once
#include <QString>

namespace tovrika {

// Gives Desktop folders icons that preview their contents.
class DesktopFolderIcons {
public:
    static DesktopFolderIcons& shared();
    void start() { running_ = true; }
    void stop() { running_ = false; }
    bool isRunning() const { return running_; }
    // Re-renders one Desktop folder's icon now.
    void forceRefresh(const QString& folder) { lastRefreshed_ = folder; }
    QString lastRefreshed() const { return lastRefreshed_; }

private:
    bool running_ = false;
    QString lastRefreshed_;
};

} // namespace tovrika
