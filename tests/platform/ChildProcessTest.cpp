// Streamed children: the Linux backend against small real programs, the simulated one by script.
#include "platform/linux/LinuxServices.h"
#include "support/SimFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace tovrika::platform;

namespace {

// Runs the event loop until `done` holds or 10 s pass.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

ChildLaunch launchOf(const QString& program, const QStringList& arguments = {}) {
    ChildLaunch launch;
    launch.program = program;
    launch.arguments = arguments;
    return launch;
}

bool processGone(qint64 pid) {
    return ::kill(pid_t(pid), 0) != 0;
}

// What a child reported, in order: "out:..", "err:..", "end:<code>" or "end:crash".
struct Transcript {
    QStringList events;
    QByteArray output, error;
    std::optional<ChildEnd> end;
    ChildHandlers handlers() {
        return {[this](const QByteArray& b) {
                    output += b;
                    events << "out";
                },
                [this](const QByteArray& b) {
                    error += b;
                    events << "err";
                },
                [this](const ChildEnd& e) {
                    end = e;
                    events << "end";
                }};
    }
};

class QtChildProcessTest : public ::testing::Test {
protected:
    ChildLaunch shell(const QString& script) { return launchOf("/bin/sh", {"-c", script}); }
    linux_backend::QtProcesses real;
    Processes& processes = real;
};

} // namespace

TEST_F(QtChildProcessTest, ChannelsArriveSeparatelyOrMergedAndTheEndComesLast) {
    struct Case {
        bool merged;
        QByteArray output, error;
    };
    for (const Case& c : {Case{false, "one\n", "two\n"}, Case{true, "one\ntwo\n", ""}}) {
        Transcript t;
        ChildLaunch launch = shell("echo one; echo two >&2; exit 3");
        launch.mergeErrorIntoOutput = c.merged;
        auto child = processes.start(launch, t.handlers());
        ASSERT_TRUE(child);
        EXPECT_GT(child->pid(), 0);
        ASSERT_TRUE(waitFor([&] { return t.end.has_value(); })) << c.merged;
        EXPECT_EQ(t.output, c.output);
        EXPECT_EQ(t.error, c.error);
        EXPECT_FALSE(t.end->crashed);
        EXPECT_EQ(t.end->exitCode, 3);
        EXPECT_EQ(t.events.last(), "end");
        EXPECT_EQ(t.events.count("end"), 1);
        EXPECT_FALSE(child->isRunning());
    }
}

TEST_F(QtChildProcessTest, EnvironmentAndWorkingDirectoryReachTheChild) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Transcript t;
    ChildLaunch launch = shell("printf '%s|%s|%s' \"$TOVRIKA_X\" \"$HOME\" \"$(pwd -P)\"");
    launch.environment = {{"TOVRIKA_X", "dumb value"}};
    launch.workingDirectory = dir.path();
    auto child = processes.start(launch, t.handlers());
    ASSERT_TRUE(child);
    ASSERT_TRUE(waitFor([&] { return t.end.has_value(); }));
    // Added on top of this process's environment, which the child keeps.
    EXPECT_EQ(QString::fromUtf8(t.output),
              "dumb value|" + qEnvironmentVariable("HOME") + "|" + QDir(dir.path()).canonicalPath());
}

TEST_F(QtChildProcessTest, OutputStreamsWhileTheChildRunsAndClosingInputEndsIt) {
    Transcript t;
    auto child = processes.start(launchOf("/bin/cat"), t.handlers());
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->write("hello\n"));
    ASSERT_TRUE(waitFor([&] { return t.output == "hello\n"; }));
    EXPECT_TRUE(child->isRunning());
    EXPECT_FALSE(t.end);
    ASSERT_TRUE(child->write("again"));
    child->closeInput();
    ASSERT_TRUE(waitFor([&] { return t.end.has_value(); }));
    EXPECT_EQ(t.output, "hello\nagain");
    EXPECT_TRUE(t.end->ok());
}

TEST_F(QtChildProcessTest, InputFromNothingAndDiscardedOutput) {
    Transcript reader;
    ChildLaunch cat = launchOf("/bin/cat");
    cat.inputFromNothing = true;
    auto first = processes.start(cat, reader.handlers());
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitFor([&] { return reader.end.has_value(); }));
    EXPECT_TRUE(reader.end->ok());
    EXPECT_TRUE(reader.output.isEmpty());

    Transcript writer;
    ChildLaunch launch = shell("echo out; echo err >&2");
    launch.discardOutput = true;
    auto second = processes.start(launch, writer.handlers());
    ASSERT_TRUE(second);
    ASSERT_TRUE(waitFor([&] { return writer.end.has_value(); }));
    EXPECT_TRUE(writer.output.isEmpty());
    EXPECT_EQ(writer.error, "err\n");
}

TEST_F(QtChildProcessTest, TerminateAndKillEndItAsCrashed) {
    for (bool force : {false, true}) {
        Transcript t;
        auto child = processes.start(launchOf("/bin/sleep", {"30"}), t.handlers());
        ASSERT_TRUE(child);
        force ? child->kill() : child->terminate();
        ASSERT_TRUE(waitFor([&] { return t.end.has_value(); })) << force;
        EXPECT_TRUE(t.end->crashed);
        EXPECT_EQ(t.end->signal, force ? SIGKILL : SIGTERM);
        EXPECT_FALSE(t.end->ok());
    }
}

// The shell's background job is in its group: only a child with a group of its own takes it along.
TEST_F(QtChildProcessTest, AGroupOfItsOwnTakesBackgroundJobsAlong) {
    for (bool group : {true, false}) {
        Transcript t;
        ChildLaunch launch = shell("sleep 30 & echo $!; wait");
        launch.ownProcessGroup = group;
        auto child = processes.start(launch, t.handlers());
        ASSERT_TRUE(child);
        ASSERT_TRUE(waitFor([&] { return t.output.endsWith('\n'); }));
        const qint64 job = t.output.trimmed().toLongLong();
        ASSERT_GT(job, 0);
        child->terminate();
        ASSERT_TRUE(waitFor([&] { return t.end.has_value(); }));
        if (group) {
            EXPECT_TRUE(waitFor([&] { return processGone(job); }));
        } else {
            EXPECT_FALSE(processGone(job));
            ::kill(pid_t(job), SIGKILL);
        }
    }
}

TEST_F(QtChildProcessTest, AProgramThatCannotStartGivesNoChildAndAReason) {
    Transcript t;
    QString error;
    EXPECT_EQ(processes.start(launchOf("/nonexistent/tovrika-tool"), t.handlers(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(t.events.isEmpty());
}

TEST_F(QtChildProcessTest, DroppingAChildKillsItAndMayHappenInsideItsHandlers) {
    // Dropped while running: killed, nothing reported.
    Transcript t;
    auto sleeper = processes.start(launchOf("/bin/sleep", {"30"}), t.handlers());
    ASSERT_TRUE(sleeper);
    const qint64 pid = sleeper->pid();
    sleeper.reset();
    EXPECT_TRUE(waitFor([&] { return processGone(pid); }));
    EXPECT_TRUE(t.events.isEmpty());

    // Dropped from its output handler and from its end handler.
    for (bool atEnd : {false, true}) {
        std::unique_ptr<ChildProcess> child;
        int calls = 0;
        ChildHandlers handlers;
        auto drop = [&](auto&&...) {
            ++calls;
            child.reset();
        };
        if (atEnd)
            handlers.ended = drop;
        else
            handlers.output = drop;
        child = processes.start(shell("echo x"), handlers);
        ASSERT_TRUE(child);
        ASSERT_TRUE(waitFor([&] { return child == nullptr; })) << atEnd;
        EXPECT_EQ(calls, 1);
        QCoreApplication::processEvents(); // the deferred delete
    }
}

TEST_F(QtChildProcessTest, ForeignProgramsAreNotSupportedAndNeverRun) {
    Transcript t;
    QString error;
    auto child = processes.start(launchOf("/usr/bin/killall", {"Dock"}), t.handlers(), &error);
    EXPECT_FALSE(child);
    EXPECT_EQ(error, "not supported on Linux: /usr/bin/killall");
    EXPECT_EQ(real.foreignCommandLines(), QStringList{"/usr/bin/killall Dock"});
}

class SimChildTest : public tovrika::test::SimFixture {};

TEST_F(SimChildTest, ScriptedChildAnswersInputAndEndsWhenToldOrTerminated) {
    world.processes->script("helper", [](sim::SimChild& child) {
        child.onInput = [](sim::SimChild& c, const QByteArray& written) { c.output("echo:" + written); };
    });
    Transcript t;
    ChildLaunch launch = launchOf("/opt/x/helper", {"model"});
    auto child = world.processes->start(launch, t.handlers(), nullptr);
    ASSERT_TRUE(child);
    const auto sim = world.processes->children().last();
    EXPECT_EQ(sim->launch.arguments, QStringList{"model"});
    EXPECT_TRUE(child->write("a\n"));
    EXPECT_EQ(t.output, "echo:a\n");
    sim->error("warn");
    EXPECT_EQ(t.error, "warn");
    child->terminate();
    EXPECT_EQ(sim->terminations, 1);
    ASSERT_TRUE(t.end);
    EXPECT_TRUE(t.end->crashed);
    EXPECT_EQ(t.end->signal, SIGTERM);
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(child->write("late"));

    // One that ignores terminate ends only when it exits; dropping a running one kills it.
    world.processes->script("stubborn", [](sim::SimChild& c) { c.endsOnTerminate = false; });
    Transcript s;
    auto stubborn = world.processes->start(launchOf("stubborn"), s.handlers(), nullptr);
    stubborn->terminate();
    EXPECT_FALSE(s.end);
    world.processes->children().last()->exit(2);
    ASSERT_TRUE(s.end);
    EXPECT_EQ(s.end->exitCode, 2);
    auto dropped = world.processes->start(launchOf("other"), {}, nullptr);
    dropped.reset();
    EXPECT_TRUE(world.processes->children().last()->killed);
    EXPECT_TRUE(world.processes->children().last()->dropped);
}

TEST_F(SimChildTest, RefusedStartGivesTheReason) {
    world.processes->refuseStart("ffmpeg", "No such file or directory");
    QString error;
    EXPECT_EQ(world.processes->start(launchOf("/usr/bin/ffmpeg"), {}, &error), nullptr);
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_TRUE(world.processes->children().isEmpty());
}
