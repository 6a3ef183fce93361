#include "platform/linux/QuitSignals.h"
#include "platform/Log.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovrika::platform {
namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only touch these: a write end and a flag, both set before it is installed.
int wakeFds[2] = {-1, -1};
volatile sig_atomic_t pending = 0;

extern "C" void onQuitSignal(int number) {
    if (pending != 0) {
        // Asked twice: the orderly end is stuck or too slow for the sender.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    pending = number;
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : quit_(std::move(quit)) {
    if (wakeFds[0] >= 0) {
        log("quit signals: already handled by another instance; this one stays idle");
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) {
        wakeFds[0] = wakeFds[1] = -1;
        log("quit signals: no socket pair; SIGTERM and SIGINT end the program without its teardown");
        return;
    }
    notifier_ = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { wake(); });
    pending = 0;
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : handled) {
        // A signal the starter chose to ignore (nohup, a background job's Ctrl-C) stays ignored.
        struct sigaction current = {};
        if (number != SIGTERM && ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
        installed_.push_back(number);
    }
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    for (int number : installed_)
        std::signal(number, SIG_DFL);
    delete notifier_;
    notifier_ = nullptr;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void QuitSignals::wake() {
    char byte = 0;
    while (::read(wakeFds[1], &byte, 1) > 0) {
    }
    if (received_ != 0 || pending == 0) return;
    received_ = int(pending);
    log(QString("quit signals: %1 received, quitting").arg(QString::fromLatin1(strsignal(received_))));
    if (quit_) quit_();
}

} // namespace tovrika::platform
