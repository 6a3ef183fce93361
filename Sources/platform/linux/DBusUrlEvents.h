#pragma once
#include "platform/UrlEvents.h"
#include <QObject>

namespace tovrika::platform::linux_backend {

// Opened addresses reach the running instance over the session bus: it owns the bus name of its
// bundle identifier (claimed without queueing, so exactly one process holds it) and takes openUrls
// calls; a later start finds the name taken, hands its addresses over and ends.
class DBusUrlEvents : public QObject, public UrlEvents {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.kolbar.tovrika.UrlEvents")
public:
    explicit DBusUrlEvents(QString busName);
    Claim claimInstance() override;
    void setHandler(Handler handler) override;
    bool sendToRunningInstance(const QStringList& urls) override;

public Q_SLOTS:
    Q_SCRIPTABLE void openUrls(const QStringList& urls);

private:
    QString busName_;
    bool registerObject();
    Handler handler_;
    QStringList early_; // arrived after the claim, before the handler
    bool objectRegistered_ = false;
    bool claimed_ = false;
};

} // namespace tovrika::platform::linux_backend
