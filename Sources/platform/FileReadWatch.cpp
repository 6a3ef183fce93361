#include "platform/FileReadWatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <sys/inotify.h>
#include <unistd.h>

namespace tovrika::platform {

FileReadWatch::FileReadWatch(const QString& path, std::function<void()> onRead) : onRead_(std::move(onRead)) {
    fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd_ < 0) return;
    if (::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_CLOSE_NOWRITE) < 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

FileReadWatch::~FileReadWatch() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void FileReadWatch::readEvents() {
    alignas(inotify_event) char events[4096];
    bool read = false;
    for (ssize_t n; (n = ::read(fd_, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            read = read || (e->mask & IN_CLOSE_NOWRITE);
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    if (!read || !onRead_) return;
    notifier_->setEnabled(false);
    // Once only; the callback may end the watch.
    auto onRead = std::move(onRead_);
    onRead_ = nullptr;
    onRead();
}

} // namespace tovrika::platform
