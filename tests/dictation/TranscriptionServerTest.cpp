// The speech client against a fake helper: request order, split lines, late answers, crashes, a
// missing helper, the idle shutdown and model changes.
#include "dictation/TranscriptionServer.h"
#include "app/Settings.h"
#include "platform/HelperRecords.h"
#include "platform/linux/LinuxServices.h"
#include "support/SimFixture.h"
#include "support/SpeechWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

class TranscriptionServerTest : public SimFixture {
protected:
    Settings settings{*world.defaults, *world.notifications};
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_TRUE(modelDir.isValid());
        // The fake helper is a real program.
        platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
        makeClient();
    }
    // A client of the processes installed now.
    void makeClient() {
        client = std::make_unique<TranscriptionServer>(settings, platform::service<platform::Scheduler>(),
                                                       platform::service<platform::Processes>());
        client->setPathsProvider([this] {
            return std::optional<TranscriptionServer::Paths>({helper, modelDir.path()});
        });
    }
    void TearDown() override {
        client.reset();
        SimFixture::TearDown();
    }

    // Sends one request; the returned slot fills once with the answer.
    std::shared_ptr<std::optional<QString>> send(const QString& line) {
        auto slot = std::make_shared<std::optional<QString>>();
        client->transcribe(line, [slot](const QString& text) {
            EXPECT_FALSE(slot->has_value()) << "answered twice";
            *slot = text;
        });
        return slot;
    }
    bool answered(const std::shared_ptr<std::optional<QString>>& slot) {
        return waitUntil(scheduler(), [&] { return slot->has_value(); });
    }

    QString helper = QStringLiteral(TOVRIKA_FAKE_SPEECH_HELPER);
    QTemporaryDir modelDir;
    std::unique_ptr<TranscriptionServer> client;
};

TEST_F(TranscriptionServerTest, AnswersArriveInRequestOrderAndSplitLinesAreJoined) {
    auto first = send("split:first words");
    auto second = send("say:second");
    auto empty = send("say:");
    ASSERT_TRUE(answered(empty));
    EXPECT_EQ(**first, "first words");
    EXPECT_EQ(**second, "second");
    EXPECT_EQ(**empty, "");
    EXPECT_TRUE(log().lines().contains("Tovrika whisper: model loaded (READY)"));
    EXPECT_TRUE(client->isRunning());
}

TEST_F(TranscriptionServerTest, ALateAnswerIsDroppedInsteadOfAnsweringTheNextRequest) {
    auto held = send("hold:old recording");
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return client->isRunning(); }));
    scheduler().advance(TranscriptionServer::answerTimeoutSeconds - 1);
    EXPECT_FALSE(held->has_value());
    scheduler().advance(1);
    ASSERT_TRUE(held->has_value());
    EXPECT_EQ(**held, "");

    // The helper now answers the held request late, then the new one.
    auto next = send("say:new recording");
    ASSERT_TRUE(answered(next));
    EXPECT_EQ(**next, "new recording");
    EXPECT_EQ(client->pendingCount(), 0u);
}

TEST_F(TranscriptionServerTest, ACrashAnswersEveryPendingRequestAndTheNextStartsAFreshHelper) {
    auto before = send("silent");
    auto crash = send("crash");
    ASSERT_TRUE(answered(crash));
    ASSERT_TRUE(answered(before));
    EXPECT_EQ(**before, "");
    EXPECT_EQ(**crash, "");
    EXPECT_FALSE(client->isRunning());
    auto after = send("say:back again");
    ASSERT_TRUE(answered(after));
    EXPECT_EQ(**after, "back again");
}

// The next start in this session ends a helper left behind only when it was written down.
TEST_F(TranscriptionServerTest, TheRunningHelperIsWrittenDownUntilItEnds) {
    auto processes = std::make_shared<platform::linux_backend::QtProcesses>();
    platform::install<platform::Processes>(processes);
    makeClient();
    ASSERT_TRUE(answered(send("say:one")));
    const QList<qint64> recorded = platform::HelperRecords::recordedByThisCopy(processes.get());
    ASSERT_EQ(recorded.size(), 1);
    const auto helperProcess = platform::service<platform::Processes>().find(recorded.first());
    ASSERT_TRUE(helperProcess);
    EXPECT_EQ(helperProcess->parentPid, platform::service<platform::Processes>().currentPid());
    client->stop();
    EXPECT_TRUE(platform::HelperRecords::recordedByThisCopy(processes.get()).isEmpty());

    // A helper that ends by itself is forgotten too, and its successor recorded.
    ASSERT_TRUE(answered(send("crash")));
    EXPECT_TRUE(platform::HelperRecords::recordedByThisCopy(processes.get()).isEmpty());
    ASSERT_TRUE(answered(send("say:two")));
    EXPECT_EQ(platform::HelperRecords::recordedByThisCopy(processes.get()).size(), 1);
    client->stop();
    EXPECT_TRUE(platform::HelperRecords::recordedByThisCopy(processes.get()).isEmpty());
}

TEST_F(TranscriptionServerTest, AMissingHelperOrModelAnswersEachRequestEmpty) {
    const struct {
        const char* name;
        QString bin;
        QString model;
    } cases[] = {
        {"no helper", "/nonexistent/transcribe", modelDir.path()},
        {"no model", helper, "/nonexistent/model"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->setPathsProvider([&c] {
            return std::optional<TranscriptionServer::Paths>({c.bin, c.model});
        });
        auto slot = send("say:never");
        EXPECT_FALSE(slot->has_value()) << "answered before the caller returned";
        scheduler().runPending();
        ASSERT_TRUE(slot->has_value());
        EXPECT_EQ(**slot, "");
        EXPECT_FALSE(client->isRunning());
    }
    EXPECT_EQ(log().lines().count("Tovrika whisper: helper or model not found in the bundle"), 2);
}

TEST_F(TranscriptionServerTest, TheHelperIsQuitSixHundredSecondsAfterTheLastRequest) {
    client->scheduleIdleShutdown();
    scheduler().advance(TranscriptionServer::idleShutdownSeconds); // nothing runs: no effect
    EXPECT_FALSE(client->isRunning());

    ASSERT_TRUE(answered(send("say:a")));
    scheduler().advance(500);
    ASSERT_TRUE(answered(send("say:b"))); // re-arms
    scheduler().advance(599);
    EXPECT_TRUE(client->isRunning());
    scheduler().advance(1);
    EXPECT_FALSE(client->isRunning());
    EXPECT_TRUE(log().lines().contains("Tovrika whisper: idle for 600 s — unloading the model"));
}

TEST_F(TranscriptionServerTest, AModelChangeAnswersPendingRequestsAndStartsTheNewModel) {
    settings.set(true, Settings::Key::dictationEnabled);
    QTemporaryDir newModel;
    auto pending = send("silent");
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return client->isRunning(); }));
    client->setPathsProvider([&] {
        return std::optional<TranscriptionServer::Paths>({helper, newModel.path()});
    });
    client->restartForModelChange();
    ASSERT_TRUE(pending->has_value()) << "left waiting for its time-out";
    EXPECT_EQ(**pending, "");
    EXPECT_TRUE(client->isRunning());

    // The old helper's end does not disturb the new one.
    auto which = send("model");
    ASSERT_TRUE(answered(which));
    EXPECT_EQ(**which, newModel.path());
    EXPECT_TRUE(client->isRunning());

    settings.set(false, Settings::Key::dictationEnabled);
    client->restartForModelChange();
    EXPECT_FALSE(client->isRunning());
}

TEST_F(TranscriptionServerTest, AModelThatDoesNotLoadIsRefusedAndThePreviousModelStays) {
    settings.set(true, Settings::Key::dictationEnabled);
    QStringList refusals;
    client->setModelRefusedHandler(
        [&](const QString& model, const QString& reason) { refusals << model + " | " + reason; });
    ASSERT_TRUE(answered(send("say:warm")));
    ASSERT_TRUE(client->isReady());

    QTemporaryDir broken;
    QFile marker(broken.filePath("refuse"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    client->setPathsProvider([&] {
        return std::optional<TranscriptionServer::Paths>({helper, broken.path()});
    });
    client->restartForModelChange();
    // A request made while the broken model is being tried goes to the previous model instead.
    auto during = send("model");
    ASSERT_TRUE(answered(during));
    EXPECT_EQ(**during, modelDir.path());
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals[0], broken.path() + " | model failed to load: model.bin is truncated");
    EXPECT_TRUE(log().lines().contains("Tovrika whisper: model does not load (" + broken.path() +
                                       "): model failed to load: model.bin is truncated"));

    // Later starts (after the idle shutdown) keep to the previous model without trying again.
    client->stop();
    auto later = send("model");
    ASSERT_TRUE(answered(later));
    EXPECT_EQ(**later, modelDir.path());
    EXPECT_EQ(refusals.size(), 1);

    // The next model change tries the chosen model again; with no model loaded before in this
    // client, a refusal leaves no helper and answers empty.
    TranscriptionServer fresh(settings, platform::service<platform::Scheduler>(),
                              platform::service<platform::Processes>());
    fresh.setPathsProvider([&] {
        return std::optional<TranscriptionServer::Paths>({helper, broken.path()});
    });
    std::optional<QString> lone;
    fresh.transcribe("say:x", [&](const QString& t) { lone = t; });
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return lone.has_value(); }));
    EXPECT_EQ(*lone, "");
    EXPECT_FALSE(fresh.isRunning());

    client->restartForModelChange();
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return refusals.size() == 2; }));
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return client->isReady(); }));
    EXPECT_EQ(client->runningModel(), modelDir.path());
}

} // namespace
} // namespace tovrika::test
