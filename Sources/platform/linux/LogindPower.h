#pragma once
#include "platform/ObserverList.h"
#include "platform/PowerManagement.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <functional>

namespace tovrika::platform::linux_backend {

// logind's inhibitor lock ("handle-lid-switch:sleep", mode "block": no administrator rights for
// the active session) and UPower's LidIsClosed and OnBattery, on the system bus.
class LogindPower : public QObject, public PowerManagement {
    Q_OBJECT
public:
    explicit LogindPower(QDBusConnection bus = QDBusConnection::systemBus());
    void inhibitLidSleep(const QString& why, Reply reply) override;
    void releaseLidSleep() override;
    bool lidSleepInhibited() const override { return lock_.isValid(); }
    std::optional<bool> lidClosed() const override;
    std::optional<bool> onBattery() const override;
    ObserverToken addObserver(std::function<void()> changed) override;
    void removeObserver(ObserverToken token) override;
    bool turnDisplayOff() override;

private Q_SLOTS:
    void upowerPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                 const QStringList& invalidated);

private:
    std::optional<QVariant> upowerProperty(const char* name) const;

    QDBusConnection bus_;
    QDBusUnixFileDescriptor lock_;
    ObserverList<std::function<void()>> observers_;
};

} // namespace tovrika::platform::linux_backend
