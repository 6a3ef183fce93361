// The VPN bridge on a real, private session bus: a second process's connection that does not own
// the client's name cannot feed it state, and commands reach the name's owner alone.
#include "app/Settings.h"
#include "platform/Services.h"
#include "platform/linux/DBusLauncherBadges.h"
#include "platform/linux/LinuxServices.h"
#include "platform/sim/SimWorld.h"
#include "support/PrivateBus.h"
#include "support/RunningApp.h"
#include "taskbar/VpnTrayBridge.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

using Tray = VpnTrayBridge;
const char* kPath = "/com/kolbar/tovrika/Distributed";
const char* kInterface = "com.kolbar.tovrika.Distributed";

// Receives every distributed notification on one connection.
class Listener : public QObject {
    Q_OBJECT
public:
    explicit Listener(QDBusConnection bus) {
        bus.connect(QString(), kPath, kInterface, "notification", this,
                    SLOT(onSignal(QString, QString, QVariantMap)));
    }
    QStringList names;
    QList<QVariantMap> infos;

public Q_SLOTS:
    void onSignal(const QString& name, const QString&, const QVariantMap& info) {
        names << name;
        infos << info;
    }
};

void postFrom(QDBusConnection bus, const QString& name, const QVariantMap& info) {
    QDBusMessage msg = QDBusMessage::createSignal(kPath, kInterface, "notification");
    msg << name << QString() << QVariant::fromValue(info);
    bus.send(msg);
}

class VpnBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        address = bus.start();
        ASSERT_FALSE(address.isEmpty());
        world.install();
        bridgeBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "bridge"));
        ASSERT_TRUE(bridgeBus->isConnected());
        notifications = std::make_shared<platform::linux_backend::DBusDistributedNotifications>(*bridgeBus);
        ASSERT_TRUE(notifications->connected());
        platform::services().install<platform::DistributedNotifications>(notifications);
    }
    void TearDown() override {
        platform::services().clear();
        notifications.reset();
        for (const char* n : {"bridge", "client", "impostor"})
            QDBusConnection::disconnectFromBus(n);
        bus.stop();
    }
    test::PrivateBus bus;
    QString address;
    platform::sim::SimWorld world;
    std::unique_ptr<QDBusConnection> bridgeBus;
    std::shared_ptr<platform::linux_backend::DBusDistributedNotifications> notifications;
};

TEST_F(VpnBusTest, ImpostorStateIsIgnoredAndCommandsReachOnlyTheOwner) {
    QDBusConnection client = QDBusConnection::connectToBus(address, "client");
    QDBusConnection impostor = QDBusConnection::connectToBus(address, "impostor");
    ASSERT_TRUE(client.isConnected() && impostor.isConnected());
    ASSERT_TRUE(client.registerService(Tray::bundleIdentifier));
    EXPECT_EQ(notifications->nameOwner(Tray::bundleIdentifier), client.baseService());

    Settings settings{*world.defaults, *world.notifications};
    Tray tray{settings, *world.scheduler, *world.workspace, *world.notifications, notifications.get()};
    tray.start();
    world.workspace->launch(runningApp(900, Tray::bundleIdentifier));
    const QVariantMap connected{
        {"enabled", true},
        {"vpnStatus", "connected"},
        {"slots", QVariantList{QVariantMap{{"clientId", "acct"}, {"vpnOwner", true}}}}};

    // The impostor speaks first; then the client says its VPN is off.
    postFrom(impostor, Tray::stateName, connected);
    QVariantMap off = connected;
    off["vpnStatus"] = "disconnected";
    postFrom(client, Tray::stateName, off);
    ASSERT_TRUE(waitFor([&] { return tray.hasState; }));
    // Let any late impostor message arrive too.
    postFrom(impostor, Tray::stateName, connected);
    waitFor([] { return false; }, 300);
    EXPECT_EQ(tray.vpnStatus, "disconnected");

    Listener atClient(client), atImpostor(impostor);
    tray.send("toggleVpn", "acct", "");
    ASSERT_TRUE(waitFor([&] { return atClient.names.contains(Tray::commandName); }));
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(atImpostor.names.contains(Tray::commandName)) << "the command and its account stay private";
    EXPECT_EQ(atClient.infos.last().value("clientId").toString(), "acct");
}

// Programs announce their counts with the launcher-entry signal; the bar reads them as badges.
TEST_F(VpnBusTest, LauncherEntrySignalsBecomeBadges) {
    platform::linux_backend::DBusLauncherBadges badges(*bridgeBus);
    ASSERT_TRUE(badges.listening());
    QDBusConnection sender = QDBusConnection::connectToBus(address, "client");
    auto update = [&](const QString& uri, const QVariantMap& props) {
        QDBusMessage msg = QDBusMessage::createSignal("/org/example/launcher",
                                                      "com.canonical.Unity.LauncherEntry", "Update");
        msg << uri << QVariant::fromValue(props);
        sender.send(msg);
    };
    update("application://org.example.Mail.desktop", {{"count", qint64(7)}, {"count-visible", true}});
    update("application://org.example.Chat.desktop", {{"count", qint64(3)}}); // not made visible
    update("file:///etc/passwd", {{"count", qint64(1)}, {"count-visible", true}});
    ASSERT_TRUE(waitFor([&] { return !badges.badges().isEmpty(); }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(badges.badges(), (QMap<QString, QString>{{"org.example.Mail.desktop", "7"}}));
    // A later update of the count alone keeps the visibility; hiding removes the badge.
    update("application://org.example.Mail.desktop", {{"count", qint64(12)}});
    ASSERT_TRUE(waitFor([&] { return badges.badges().value("org.example.Mail.desktop") == "12"; }));
    update("application://org.example.Mail.desktop", {{"count-visible", false}});
    ASSERT_TRUE(waitFor([&] { return badges.badges().isEmpty(); }));
}

} // namespace
} // namespace tovrika::test

#include "VpnBusTest.moc"
