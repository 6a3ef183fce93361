#include "platform/linux/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace tovrika::platform::linux_backend {

QtScreens::QtScreens() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        notify();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] { notify(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { notify(); });
}

void QtScreens::watch(QScreen* s) {
    connect(s, &QScreen::geometryChanged, this, [this] { notify(); });
    connect(s, &QScreen::availableGeometryChanged, this, [this] { notify(); });
}

QList<Screen> QtScreens::screens() const {
    QList<Screen> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens()) {
        Screen screen{s->name(), QRectF(s->geometry()), QRectF(s->availableGeometry()),
                      s->devicePixelRatio()};
        if (s == primary)
            out.prepend(screen);
        else
            out.append(screen);
    }
    return out;
}

ObserverToken QtScreens::addObserver(Handler handler) {
    const ObserverToken t = next_++;
    observers_.emplace(t, std::move(handler));
    return t;
}

void QtScreens::notify() {
    auto copy = observers_;
    for (auto& [token, handler] : copy)
        if (observers_.count(token)) handler();
}

} // namespace tovrika::platform::linux_backend
