#pragma once
// Tells once that a file has been read: opened and closed again without writing, by any process
// (a file manager copying it). Announced by the kernel (inotify) on the Qt loop; nothing polls.
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tovrika::platform {

class FileReadWatch {
public:
    // Watches `path` from now on; `onRead` runs once, on the thread that made the watch.
    FileReadWatch(const QString& path, std::function<void()> onRead);
    ~FileReadWatch();
    FileReadWatch(const FileReadWatch&) = delete;
    FileReadWatch& operator=(const FileReadWatch&) = delete;

    // False when the system cannot watch the file (no such file, no inotify): no read is told.
    bool watching() const { return fd_ >= 0; }

private:
    void readEvents();
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onRead_;
};

} // namespace tovrika::platform
