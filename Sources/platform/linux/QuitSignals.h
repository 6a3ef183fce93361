#pragma once
// SIGTERM, SIGINT and SIGHUP (unless the starter ignores them) end the program the way its Quit item does:
// the handler only wakes the event loop, which then calls `quit`, so every object is torn down in order (the
// accessibility switch the program turned on is put back, the stores are written). A second signal while that
// teardown runs ends the process at once, as the signal would have without this handler.
#include <QObject>
#include <functional>
#include <vector>

class QSocketNotifier;

namespace tovrika::platform {

class QuitSignals : public QObject {
public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal that asked to quit; 0 while none has.
    int received() const { return received_; }

private:
    void wake();

    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
    std::vector<int> installed_;
};

} // namespace tovrika::platform
