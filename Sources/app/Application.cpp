#include "app/Application.h"

#include <QCoreApplication>
#include <QTimer>

namespace tovrika {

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
