#pragma once
// Screens as Qt's platform plugin sees them; on X11 the visible frame leaves out the strips that
// docks reserve (the window manager's work area).
#include "platform/Screens.h"

#include <QObject>
#include <map>

class QScreen;

namespace tovrika::platform::linux_backend {

class QtScreens : public QObject, public Screens {
    Q_OBJECT
public:
    QtScreens();
    QList<Screen> screens() const override;
    ObserverToken addObserver(Handler handler) override;
    void removeObserver(ObserverToken token) override { observers_.erase(token); }

private:
    void watch(QScreen* screen);
    void notify();
    std::map<ObserverToken, Handler> observers_;
    ObserverToken next_ = 1;
};

} // namespace tovrika::platform::linux_backend
