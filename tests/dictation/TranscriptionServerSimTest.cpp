// The speech client on scripted helpers: what it writes, how it reads answers that come in pieces,
// how it quits, a helper that does not start, and a model the helper refuses.
#include "app/Settings.h"
#include "dictation/TranscriptionServer.h"
#include "support/SimFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

class TranscriptionServerSimTest : public SimFixture {
protected:
    Settings settings{*world.defaults, *world.notifications};
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        for (const QString& name : {bin, goodModel, badModel}) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        settings.set(true, Settings::Key::dictationEnabled);
        server = std::make_unique<TranscriptionServer>(
            settings, platform::service<platform::Scheduler>(), platform::service<platform::Processes>(),
            [this] {
                return std::optional<TranscriptionServer::Paths>({bin, model});
            });
    }
    void TearDown() override {
        server.reset();
        SimFixture::TearDown();
    }
    std::shared_ptr<std::optional<QString>> send(const QString& path) {
        auto slot = std::make_shared<std::optional<QString>>();
        server->transcribe(path, [slot](const QString& text) {
            EXPECT_FALSE(slot->has_value()) << "answered twice";
            *slot = text;
        });
        return slot;
    }
    std::shared_ptr<platform::sim::SimChild> child(int index) {
        const auto all = world.processes->children();
        return index < all.size() ? all[index] : nullptr;
    }

    QTemporaryDir dir;
    QString bin = dir.path() + "/transcribe", goodModel = dir.path() + "/good",
            badModel = dir.path() + "/bad";
    QString model = goodModel;
    std::unique_ptr<TranscriptionServer> server;
};

TEST_F(TranscriptionServerSimTest, RequestsAreLinesAndAnswersInPiecesComeBackInOrder) {
    auto first = send("/tmp/one.m4a");
    auto second = send("/tmp/two.m4a");
    const auto helper = child(0);
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->launch.program, bin);
    EXPECT_EQ(helper->launch.arguments, QStringList{goodModel});
    EXPECT_EQ(helper->input, "/tmp/one.m4a\n/tmp/two.m4a\n");

    helper->output("READY\nTEXT\tfirst wo");
    EXPECT_TRUE(server->isReady());
    EXPECT_FALSE(first->has_value());
    helper->output("rds\nnoise\nTEXT\tsecond\n");
    EXPECT_EQ(*first, std::optional<QString>("first words"));
    EXPECT_EQ(*second, std::optional<QString>("second"));

    // Quitting asks politely, then signals; a request still waiting is answered empty.
    auto waiting = send("/tmp/three.m4a");
    server->stop();
    EXPECT_TRUE(helper->input.endsWith("/tmp/three.m4a\n__QUIT__\n"));
    EXPECT_EQ(helper->terminations, 1);
    EXPECT_EQ(*waiting, std::optional<QString>(""));
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(world.processes->children().size(), 1);
}

TEST_F(TranscriptionServerSimTest, AHelperThatDoesNotStartAnswersEmptyOnTheMainQueue) {
    world.processes->refuseStart(bin, "Permission denied");
    auto slot = send("/tmp/one.m4a");
    EXPECT_FALSE(slot->has_value());
    scheduler().runPending();
    EXPECT_EQ(*slot, std::optional<QString>(""));
    EXPECT_TRUE(log().contains("Tovrika whisper: could not start: Permission denied"));
}

TEST_F(TranscriptionServerSimTest, ARefusedModelLeavesTheLastGoodOneServingTheWaitingRequest) {
    QStringList refused;
    server->setModelRefusedHandler(
        [&](const QString& m, const QString& reason) { refused << m + ": " + reason; });
    send("/tmp/warm-up.m4a");
    child(0)->output("READY\nTEXT\tok\n");

    model = badModel;
    server->restartForModelChange();
    ASSERT_TRUE(child(1));
    EXPECT_EQ(child(1)->launch.arguments, QStringList{badModel});
    auto slot = send("/tmp/after-change.m4a");
    child(1)->error("loading...\nmodel failed to load: bad header\n");
    child(1)->exit(1);

    EXPECT_EQ(refused, QStringList{badModel + ": model failed to load: bad header"});
    const auto fallback = child(2);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->launch.arguments, QStringList{goodModel});
    EXPECT_EQ(fallback->input, "/tmp/after-change.m4a\n");
    fallback->output("READY\nTEXT\tstill here\n");
    EXPECT_EQ(*slot, std::optional<QString>("still here"));
    EXPECT_EQ(server->runningModel(), goodModel);
}

} // namespace
} // namespace tovrika::test
