#pragma once
#include <QString>
#include <functional>

namespace tovrika {

// Reports each folder that a new file-manager window shows.
class FinderWindowWatcher {
public:
    static FinderWindowWatcher& shared();
    std::function<void(const QString& folder)> onFolderOpened;
    void start() { running_ = true; }
    bool isRunning() const { return running_; }

private:
    bool running_ = false;
};

} // namespace tovrika
