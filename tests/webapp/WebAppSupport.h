#pragma once
// Shared by the web-app tests that run the web engine.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <functional>

namespace tovrika::test {

// The engine reads its flags once, when it starts. Tests run as root in containers, where the
// engine's sandbox cannot start, so it is off here (and only here). The ad host resolves to the
// loopback server, so a request that is not blocked would reach it.
inline void prepareWebEngine() {
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS",
           "--no-sandbox --host-resolver-rules=\"MAP ad.doubleclick.net 127.0.0.1\"", 1);
}

inline bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace tovrika::test
