// Other programs' status items on a private session bus: the first reader becomes the watcher,
// a second follows it as a host and takes over when it goes; the test tray program's item, icon
// and menu are read, an entry press reaches the program, and its quit removes the item.
#include "platform/linux/SniStatusItems.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

using platform::linux_backend::SniStatusItems;

class StatusItemsBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        address = bus.start();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        program.terminate();
        program.waitForFinished(60000);
        first.reset();
        second.reset();
        for (const char* n : {"first", "second"})
            QDBusConnection::disconnectFromBus(n);
        bus.stop();
    }
    std::unique_ptr<SniStatusItems> reader(const char* name) {
        return std::make_unique<SniStatusItems>(QDBusConnection::connectToBus(address, name));
    }
    void startProgram() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        program.setProcessEnvironment(env);
        program.start(TOVRIKA_TRAY_PROGRAM, {});
        ASSERT_TRUE(program.waitForStarted(60000));
    }
    QProcess program;
    test::PrivateBus bus;
    QString address;
    std::unique_ptr<SniStatusItems> first, second;
};

TEST_F(StatusItemsBusTest, WatcherHostItemMenuPressAndQuit) {
    first = reader("first");
    ASSERT_TRUE(first->connected());
    EXPECT_TRUE(first->isWatcher());
    second = reader("second");
    EXPECT_FALSE(second->isWatcher()) << "one watcher per session";
    startProgram();
    ASSERT_TRUE(waitFor([&] { return first->items().size() == 1 && second->items().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !second->items()[0].title.isEmpty(); }));
    const auto item = second->items()[0];
    EXPECT_EQ(item.pid, program.processId());
    EXPECT_EQ(item.title, "Test tray");
    EXPECT_EQ(item.icon.size(), QSize(22, 22));
    EXPECT_EQ(item.icon.pixelColor(11, 11), QColor(255, 140, 0)) << "ARGB in network byte order";
    EXPECT_EQ(item.icon.pixelColor(0, 0).alpha(), 0);

    // A press only reads the menu, and its menu observers hear the item once the read has answered;
    // a separator keeps its place; the entry press reaches the program.
    EXPECT_FALSE(second->pressShowsMenu());
    EXPECT_FALSE(second->openMenu(item.id));
    QStringList heard;
    bool openWhenHeard = false;
    const auto token = second->addMenuObserver([&](const QString& id) {
        heard << id;
        openWhenHeard = second->openMenu(id).has_value();
    });
    ASSERT_TRUE(second->pressItem(item.id));
    ASSERT_TRUE(waitFor([&] { return !heard.isEmpty(); }));
    second->removeMenuObserver(token);
    EXPECT_EQ(heard, QStringList{item.id});
    EXPECT_TRUE(openWhenHeard);
    const auto menu = *second->openMenu(item.id);
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0].title, "Say hello") << "the access-key mark is dropped";
    EXPECT_TRUE(menu[1].separator);
    EXPECT_EQ(menu[2].title, "Show status");
    EXPECT_FALSE(second->pressMenuEntry(item.id, 1)) << "a separator is no entry";
    ASSERT_TRUE(second->pressMenuEntry(item.id, 2));
    QString said;
    EXPECT_TRUE(waitFor([&] {
        said += QString::fromUtf8(program.readAllStandardOutput());
        return said.contains("clicked 3 Show status");
    })) << said.toStdString();
    EXPECT_FALSE(second->openMenu(item.id)) << "a pressed menu closes";

    // The watcher goes: the host takes over and the program registers with it again.
    first.reset();
    QDBusConnection::disconnectFromBus("first");
    ASSERT_TRUE(waitFor([&] { return second->isWatcher(); }));
    ASSERT_TRUE(waitFor([&] { return second->items().size() == 1; }));

    // The program quits: its item goes.
    int changes = 0;
    second->addObserver([&] { ++changes; });
    program.terminate();
    program.waitForFinished(60000);
    EXPECT_TRUE(waitFor([&] { return second->items().isEmpty(); }));
    EXPECT_GE(changes, 1);
}

} // namespace
} // namespace tovrika::test
