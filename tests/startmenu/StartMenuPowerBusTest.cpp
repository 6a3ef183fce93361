// The power rows through logind over D-Bus: python3-dbusmock's logind on a private bus, the real
// session-power backend, the start menu's rows.
#include "StartMenuViewFixture.h"
#include "platform/linux/DBusDesktopServices.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <unistd.h>

namespace tovrika::startmenu::test {
namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class StartMenuPowerBusTest : public StartMenuViewFixture {
protected:
    void SetUp() override {
        StartMenuViewFixture::SetUp();
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForReadyRead(60000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
        logind.setProcessEnvironment(env);
        logind.start("/usr/bin/python3", {"-m", "dbusmock", "--template", "logind"});
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "startmenu-power"));
        ASSERT_TRUE(bus->isConnected());
        ASSERT_TRUE(waitUntil(
            [&] { return bus->interface()->isServiceRegistered("org.freedesktop.login1").value(); }));
        // The caller's own session, under the name logind gives it.
        QDBusMessage add = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                          "org.freedesktop.DBus.Mock", "AddSession");
        add << QString("auto") << QString("seat0") << uint(getuid()) << QString("user") << true;
        ASSERT_NE(bus->call(add).type(), QDBusMessage::ErrorMessage);
        platform::services().install<platform::SessionPower>(
            std::make_shared<platform::linux_backend::LogindSessionPower>(*bus));
    }
    void TearDown() override {
        logind.terminate();
        logind.waitForFinished(60000);
        bus.reset();
        QDBusConnection::disconnectFromBus("startmenu-power");
        daemon.terminate();
        daemon.waitForFinished(60000);
        StartMenuViewFixture::TearDown();
    }
    // The methods called on a mock object, each with its arguments.
    QStringList calls(const QString& path) {
        QDBusMessage m = QDBusMessage::createMethodCall("org.freedesktop.login1", path,
                                                        "org.freedesktop.DBus.Mock", "GetCalls");
        const QDBusMessage reply = bus->call(m);
        QStringList out;
        if (reply.arguments().isEmpty()) return out;
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            quint64 time = 0;
            QString name;
            arg.beginStructure();
            arg >> time >> name;
            arg.beginArray();
            while (!arg.atEnd()) {
                QDBusVariant v;
                arg >> v;
                name += " " + v.variant().toString();
            }
            arg.endArray();
            arg.endStructure();
            out << name;
        }
        arg.endArray();
        return out;
    }

    QProcess daemon, logind;
    std::unique_ptr<QDBusConnection> bus;
};

TEST_F(StartMenuPowerBusTest, PowerRowsReachLogind) {
    open();
    const QString manager = "/org/freedesktop/login1";
    const QString session = "/org/freedesktop/login1/session/auto";
    powerAnswer = false;
    parts->session.startShutdown();
    parts->session.startLockScreen();
    EXPECT_TRUE(waitUntil([&] { return calls(session).contains("Lock"); }));
    EXPECT_FALSE(calls(manager).contains("PowerOff true")) << "cancelled";
    powerAnswer = true;
    parts->session.startRestart();
    parts->session.startShutdown();
    parts->session.startLogOut();
    EXPECT_TRUE(waitUntil([&] { return calls(session).contains("Terminate"); }));
    EXPECT_TRUE(waitUntil([&] {
        const QStringList c = calls(manager);
        return c.contains("Reboot true") && c.contains("PowerOff true");
    })) << calls(manager).join(", ").toStdString();
}

} // namespace
} // namespace tovrika::startmenu::test
