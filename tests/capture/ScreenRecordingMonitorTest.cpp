// The screen-capture permission monitor: idle when granted, polling while refused, and a relaunch
// that must have started before the suite quits.
#include "capture/CaptureSetup.h"
#include "support/CaptureServicesInstalled.h"
#include "support/SimFixture.h"

namespace tovrika::test {
namespace {

// Processes whose detached starts can be refused.
class RefusingProcesses : public platform::sim::SimProcesses {
public:
    std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) override {
        if (refuse) return std::nullopt;
        return SimProcesses::startDetached(program, arguments);
    }
    bool refuse = false;
};

class ScreenRecordingMonitorTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        world.bundle->set("/opt/It's Tovrika.app", QVariantMap{{"CFBundleExecutable", "Tovrika"}});
        platform::services().install<platform::Processes>(processes);
        processes->respond("Tovrika", [this](const QStringList& args, const QByteArray&) {
            ++probes;
            EXPECT_EQ(args, QStringList{"--tcc-check-screen"});
            platform::ProcessResult r;
            r.started = true;
            r.exitCode = 0;
            r.standardOutput = answer;
            return r;
        });
    }
    std::shared_ptr<RefusingProcesses> processes = std::make_shared<RefusingProcesses>();
    QByteArray answer = "NO\n";
    int probes = 0;
    ScreenRecordingMonitor monitor{{*world.scheduler, *world.bundle, *world.permissions, *processes,
                                    *world.application, world.workspace.get(), nullptr}};
};

TEST_F(ScreenRecordingMonitorTest, GrantedAtLaunchStaysIdle) {
    world.permissions->screenCapture = true;
    monitor.start();
    scheduler().advance(30);
    EXPECT_FALSE(monitor.polling());
    EXPECT_EQ(probes, 0);
    EXPECT_TRUE(log().lines().contains("Tovrika TCC: screen recording already granted, monitor idle"));
}

TEST_F(ScreenRecordingMonitorTest, ASwitchOfApplicationsChecksAtOnce) {
    world.permissions->screenCapture = false;
    monitor.start();
    platform::RunningApplication other;
    other.pid = 700;
    world.workspace->launch(other);
    world.workspace->activate(700);
    EXPECT_EQ(probes, 1); // before any poll
    world.workspace->post(platform::Workspace::Event::deactivated, other);
    EXPECT_EQ(probes, 1);
    answer = "YES\n";
    world.workspace->activate(700);
    EXPECT_EQ(probes, 2);
    // Stopped after the relaunch: later switches probe nothing.
    world.workspace->activate(700);
    scheduler().advance(10);
    EXPECT_EQ(probes, 2);
}

TEST_F(ScreenRecordingMonitorTest, RelaunchesOnceGrantedAndQuitsOnlyAfterTheRelaunchStarted) {
    world.permissions->screenCapture = false;
    monitor.start();
    scheduler().advance(9);
    EXPECT_EQ(probes, 3);
    EXPECT_FALSE(world.application->terminated);

    answer = "YES\n";
    processes->refuse = true;
    scheduler().advance(3);
    EXPECT_EQ(probes, 4);
    scheduler().advance(1);
    EXPECT_FALSE(world.application->terminated) << "quit without a relaunch";
    EXPECT_TRUE(log().lines().contains("Tovrika TCC: relaunch spawn failed: cannot start /bin/sh"));
    EXPECT_TRUE(monitor.polling());

    processes->refuse = false;
    scheduler().advance(2);
    EXPECT_FALSE(monitor.polling());
    scheduler().advance(0.15);
    EXPECT_TRUE(world.application->terminated);
    const auto commands = processes->commands();
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.last().program, "/bin/sh");
    EXPECT_EQ(commands.last().arguments,
              QStringList({"-c", "sleep 1; exec \"$0\"", "/opt/It's Tovrika.app/Contents/MacOS/Tovrika"}));
    const int after = probes;
    scheduler().advance(30);
    EXPECT_EQ(probes, after) << "no tick acts once stopped";
}

} // namespace
} // namespace tovrika::test
