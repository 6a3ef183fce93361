#include "app/Application.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QTimer>

namespace tovrika {

// Kept while the taskbar and the settings still reach the application this way; main() uses it too.
Application& Application::shared() {
    return platform::processWide<Application>();
}

int Application::run() {
    auto* qt = QCoreApplication::instance();
    QObject::connect(qt, &QCoreApplication::aboutToQuit, [this] {
        if (delegate_ && !terminating_) {
            terminating_ = true;
            delegate_->applicationWillTerminate();
        }
    });
    QTimer::singleShot(0, qt, [this] {
        if (delegate_) delegate_->applicationDidFinishLaunching();
    });
    return QCoreApplication::exec();
}

void Application::terminate() {
    QCoreApplication::quit();
}

} // namespace tovrika
