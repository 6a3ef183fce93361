// The keep-awake lock and the lid monitor against mock logind and UPower services (python3-dbusmock)
// on a private bus.
#include "platform/linux/LogindPower.h"
#include "app/Settings.h"
#include "desktop/LidStateMonitor.h"
#include "desktop/SleepBlocker.h"
#include "support/SimFixture.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace tovrika::test {
namespace {

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
// Generous: the mock services are Python programs, slow to start on a loaded machine.
template <class F> bool waitFor(F done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        spin(10);
    return done();
}

struct Inhibitor {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
};
QDBusArgument& operator<<(QDBusArgument& a, const Inhibitor& i) {
    a.beginStructure();
    a << i.what << i.who << i.why << i.mode << i.uid << i.pid;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Inhibitor& i) {
    a.beginStructure();
    a >> i.what >> i.who >> i.why >> i.mode >> i.uid >> i.pid;
    a.endStructure();
    return a;
}

// One private bus with both mock services for the whole suite.
class MockPowerBus {
public:
    MockPowerBus() {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForReadyRead(60000)) return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
        for (const char* name : {"logind", "upower"}) {
            auto* p = new QProcess;
            p->setProcessEnvironment(env);
            p->start("/usr/bin/python3", {"-m", "dbusmock", "--template", name});
            mocks_.append(p);
        }
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "mock-power"));
        ready_ = bus_->isConnected() && waitFor([&] {
                     return bus_->interface()->isServiceRegistered("org.freedesktop.login1").value() &&
                            bus_->interface()->isServiceRegistered("org.freedesktop.UPower").value();
                 });
    }
    ~MockPowerBus() {
        for (QProcess* p : mocks_) {
            p->terminate();
            p->waitForFinished(30000);
            delete p;
        }
        bus_.reset();
        QDBusConnection::disconnectFromBus("mock-power");
        daemon_.terminate();
        daemon_.waitForFinished(30000);
    }
    bool ready() const { return ready_; }
    QDBusConnection bus() const { return *bus_; }

    QList<Inhibitor> inhibitors() const {
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                           "org.freedesktop.login1.Manager", "ListInhibitors");
        QDBusReply<QList<Inhibitor>> reply = bus_->call(call);
        return reply.isValid() ? reply.value() : QList<Inhibitor>{};
    }
    void setUPower(const QString& property, bool value) const {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.DBus.Properties", "Set");
        call << QString("org.freedesktop.UPower") << property << QVariant::fromValue(QDBusVariant(value));
        bus_->call(call);
    }

private:
    QProcess daemon_;
    QString address_;
    QList<QProcess*> mocks_;
    std::unique_ptr<QDBusConnection> bus_;
    bool ready_ = false;
};

class LogindPowerTest : public SimFixture {
protected:
    static void SetUpTestSuite() {
        qDBusRegisterMetaType<Inhibitor>();
        qDBusRegisterMetaType<QList<Inhibitor>>();
        mock = new MockPowerBus;
    }
    static void TearDownTestSuite() {
        delete mock;
        mock = nullptr;
    }
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_TRUE(mock->ready()) << "no private bus with mock logind and UPower";
        power = std::make_shared<platform::linux_backend::LogindPower>(mock->bus());
        platform::services().install<platform::PowerManagement>(power);
        mock->setUPower("LidIsClosed", false);
        mock->setUPower("OnBattery", false);
    }
    static MockPowerBus* mock;
    std::shared_ptr<platform::linux_backend::LogindPower> power;
    Settings settings{*world.defaults, *world.notifications};
};
MockPowerBus* LogindPowerTest::mock = nullptr;

TEST_F(LogindPowerTest, KeepAwakeTakesAndDropsTheInhibitorLock) {
    settings.set(true, Settings::Key::sleepBlockerRiskAccepted);
    SleepBlocker blocker(settings, nullptr, *world.scheduler, power.get(), world.notifications.get());
    std::optional<bool> result;
    blocker.requestToggle(true, [&](bool ok) { result = ok; });
    blocker.requestToggle(false, nullptr); // while the first is in flight: ignored
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(blocker.isDisableSleepOnBatteryActive());
    EXPECT_TRUE(settings.flag(Settings::Key::sleepBlockerEnabled, false));
    const QList<Inhibitor> held = mock->inhibitors();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].what, "handle-lid-switch:sleep");
    EXPECT_EQ(held[0].who, "Tovrika");
    EXPECT_EQ(held[0].why, "Tovrika: keep system awake (lid close)");
    EXPECT_EQ(held[0].mode, "block");

    result.reset();
    blocker.requestToggle(false, [&](bool ok) { result = ok; });
    scheduler().runPending();
    EXPECT_EQ(result, true);
    EXPECT_FALSE(blocker.isDisableSleepOnBatteryActive());
    // logind drops the lock when the descriptor closes.
    EXPECT_TRUE(waitFor([&] { return mock->inhibitors().isEmpty(); }));
}

TEST_F(LogindPowerTest, LidAndPowerSourceFollowUPower) {
    LidStateMonitor monitor{power.get()};
    int closes = 0;
    monitor.onLidClose = [&] { ++closes; };
    monitor.start();
    EXPECT_EQ(monitor.lastClosedState(), false);
    mock->setUPower("LidIsClosed", true);
    EXPECT_TRUE(waitFor([&] { return closes == 1; }));
    EXPECT_EQ(log().lines().last(), "Tovrika lid: closed");
    mock->setUPower("LidIsClosed", false);
    EXPECT_TRUE(waitFor([&] { return monitor.lastClosedState() == false; }));
    EXPECT_EQ(log().lines().last(), "Tovrika lid: open");
    EXPECT_EQ(closes, 1);

    SleepBlocker blocker(settings, nullptr, *world.scheduler, power.get(), world.notifications.get());
    EXPECT_EQ(blocker.currentPowerSource(), QString("AC Power"));
    mock->setUPower("OnBattery", true);
    EXPECT_EQ(blocker.currentPowerSource(), QString("Battery Power"));
    mock->setUPower("LidIsPresent", false);
    EXPECT_EQ(power->lidClosed(), std::nullopt);
    mock->setUPower("LidIsPresent", true);
}

} // namespace
} // namespace tovrika::test
