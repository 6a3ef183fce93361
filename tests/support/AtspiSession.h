#pragma once
// A session bus of the test's own with its own accessibility bus (at-spi-bus-launcher), as a desktop
// session starts them, for a test that reads other programs' elements or runs the suite's services
// with the bus up. Programs started with `environment()` live in this session.
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace tovrika::test {

class AtspiSession {
public:
    static constexpr const char* launcher = "/usr/libexec/at-spi-bus-launcher";

    explicit AtspiSession(const QString& display) : display_(display) {
        if (!QFile::exists(launcher)) {
            error_ = "at-spi2-core is not installed";
            return;
        }
        address_ = bus_.start();
        if (address_.isEmpty()) {
            error_ = "dbus-daemon did not start";
            return;
        }
        launcher_.setProcessEnvironment(environment());
        launcher_.start(launcher, {"--launch-immediately"});
        if (!launcher_.waitForStarted(60000)) {
            error_ = "at-spi-bus-launcher did not start";
            return;
        }
        session_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("atspi-test-session")));
        const bool up = waitFor([&] {
            return session_->isConnected() &&
                   session_->interface()->isServiceRegistered("org.a11y.Bus").value();
        });
        if (!up) error_ = "the accessibility bus launcher did not register";
    }
    ~AtspiSession() {
        launcher_.terminate();
        launcher_.waitForFinished(60000);
        session_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("atspi-test-session"));
        bus_.stop();
    }
    bool started() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    const QDBusConnection& session() const { return *session_; }
    QString address() const { return address_; }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        env.remove("AT_SPI_BUS_ADDRESS");
        env.remove("QT_ACCESSIBILITY");
        env.insert("NO_AT_BRIDGE", "0");
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

private:
    QString display_;
    QString address_;
    QString error_;
    PrivateBus bus_;
    QProcess launcher_;
    std::unique_ptr<QDBusConnection> session_;
};

} // namespace tovrika::test
