// The D-Bus desktop services against stand-in services on a private bus (a dbus-daemon of the test's own).
#include "platform/linux/DBusDesktopServices.h"
#include "support/SimFixture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace tovrika::platform;

namespace {

bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList calls;
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { calls << "ShowItems " + uris.join(' '); }
    void ShowFolders(const QStringList& uris, const QString&) { calls << "ShowFolders " + uris.join(' '); }
    void ShowItemProperties(const QStringList& uris, const QString&) {
        calls << "ShowItemProperties " + uris.join(' ');
    }
};

class FakeLogindManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList* calls = nullptr;
public Q_SLOTS:
    void Reboot(bool interactive) { *calls << QString("Reboot %1").arg(interactive); }
    void PowerOff(bool interactive) { *calls << QString("PowerOff %1").arg(interactive); }
};

class FakeLogindSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    QStringList* calls = nullptr;
public Q_SLOTS:
    void Lock() { *calls << "Lock"; }
    void Terminate() { *calls << "Terminate"; }
};

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariantMap values;
public Q_SLOTS:
    QDBusVariant Read(const QString& nameSpace, const QString& key) {
        // Unset keys answer a value that is none of the valid ones.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(nameSpace + "/" + key, uint(99)))));
    }
};

// A session bus of our own, with a second connection that plays the services.
class PrivateBus : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        daemon.start("dbus-daemon",
                     {"--session", "--nofork", "--print-address", "--address=unix:dir=" + dir.path()});
        if (!daemon.waitForStarted(60000) || !daemon.waitForReadyRead(60000))
            GTEST_SKIP() << "no dbus-daemon";
        address = QString::fromLatin1(daemon.readLine()).trimmed();
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "client"));
        server = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "server"));
        ASSERT_TRUE(client->isConnected() && server->isConnected());
    }
    void TearDown() override {
        client.reset();
        server.reset();
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("server");
        daemon.terminate();
        daemon.waitForFinished(60000);
        SimFixture::TearDown();
    }
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> client, server;
};

} // namespace

TEST_F(PrivateBus, FileManagerGetsFileAddresses) {
    FakeFileManager fm;
    ASSERT_TRUE(server->registerService("org.freedesktop.FileManager1"));
    ASSERT_TRUE(
        server->registerObject("/org/freedesktop/FileManager1", &fm, QDBusConnection::ExportAllSlots));
    linux_backend::DBusFileManager manager(*client);
    EXPECT_TRUE(manager.reveal({"/tmp/a b.txt", "/tmp/c"}));
    EXPECT_TRUE(manager.showFolder("/home"));
    EXPECT_TRUE(manager.showItemProperties({"/etc/hosts"}));
    EXPECT_FALSE(manager.reveal({})) << "nothing to show";
    ASSERT_TRUE(waitFor([&] { return fm.calls.size() == 3; }));
    EXPECT_EQ(fm.calls, (QStringList{"ShowItems file:///tmp/a%20b.txt file:///tmp/c",
                                     "ShowFolders file:///home", "ShowItemProperties file:///etc/hosts"}));
}

TEST_F(PrivateBus, SessionPowerAsksLogind) {
    QStringList calls;
    FakeLogindManager manager;
    FakeLogindSession session;
    manager.calls = session.calls = &calls;
    ASSERT_TRUE(server->registerService("org.freedesktop.login1"));
    ASSERT_TRUE(server->registerObject("/org/freedesktop/login1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server->registerObject("/org/freedesktop/login1/session/auto", &session,
                                       QDBusConnection::ExportAllSlots));
    linux_backend::LogindSessionPower power(*client);
    EXPECT_TRUE(power.lockScreen());
    EXPECT_TRUE(power.logOut());
    EXPECT_TRUE(power.restart());
    EXPECT_TRUE(power.shutDown());
    ASSERT_TRUE(waitFor([&] { return calls.size() == 4; }));
    EXPECT_EQ(calls, (QStringList{"Lock", "Terminate", "Reboot 1", "PowerOff 1"}));
}

TEST_F(PrivateBus, RefusedRequestsAreLogged) {
    linux_backend::LogindSessionPower power(*client); // nobody owns the name on this bus
    EXPECT_TRUE(power.lockScreen()) << "sent; the answer comes later";
    ASSERT_TRUE(waitFor([&] { return !log().lines().isEmpty(); }));
    EXPECT_TRUE(log().lines().last().startsWith("Tovrika platform: Lock failed: "))
        << log().lines().last().toStdString();
}

TEST_F(PrivateBus, AppearanceFollowsThePortal) {
    FakePortal portal;
    portal.values["org.freedesktop.appearance/color-scheme"] = uint(1);
    ASSERT_TRUE(server->registerService("org.freedesktop.portal.Desktop"));
    ASSERT_TRUE(
        server->registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
    linux_backend::PortalAppearance appearance(*client);
    int notices = 0;
    appearance.addObserver([&] { ++notices; });
    EXPECT_FALSE(appearance.usesPortal()) << "not before the portal answers";
    ASSERT_TRUE(waitFor([&] { return appearance.usesPortal(); }));
    EXPECT_TRUE(appearance.isDark());
    EXPECT_TRUE(appearance.accentColor().isValid()) << "no accent from the portal: the palette's";
    ASSERT_TRUE(waitFor([&] { return notices == 2; })) << "one notice per answer";
    notices = 0;

    QDBusMessage changed = QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                                      "org.freedesktop.portal.Settings", "SettingChanged");
    changed << QString("org.freedesktop.appearance") << QString("color-scheme")
            << QVariant::fromValue(QDBusVariant(uint(2)));
    ASSERT_TRUE(server->send(changed));
    ASSERT_TRUE(waitFor([&] { return notices == 1; }));
    EXPECT_FALSE(appearance.isDark());
}

#include "DBusDesktopServicesTest.moc"
