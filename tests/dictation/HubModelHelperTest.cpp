// The real speech helper with a model in the model hub's layout: the tiny random-weight model
// loads through the Whisper runtime and answers the line protocol; a damaged copy is refused with
// its reason and the client keeps the model that loaded before.
#include "HostileModels.h"
#include "app/Settings.h"
#include "dictation/TranscriptionServer.h"
#include "platform/linux/LinuxServices.h"
#include "support/SimFixture.h"
#include "support/SpeechWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

const QString helperPath = QStringLiteral(TOVRIKA_WHISPER_DIR) + "/frozen/transcribe/transcribe";
const QString tinyModel = QStringLiteral(TOVRIKA_TINY_WHISPER_MODEL);

bool copyModel(const QString& to) {
    for (const char* name : {"model.bin", "vocabulary.txt", "config.json"})
        if (!QFile::copy(tinyModel + "/" + name, to + "/" + name)) return false;
    return true;
}

bool makeTone(const QString& path) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "1",
                       "-ar", "16000", "-c:a", "aac", path});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// The next whole line of the helper's output, or empty after the time limit.
QByteArray nextLine(QProcess& p, int limitMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!p.canReadLine()) {
        if (clock.elapsed() > limitMs || p.state() == QProcess::NotRunning) return {};
        p.waitForReadyRead(200);
    }
    return p.readLine().chopped(1);
}

class HubModelHelperTest : public SimFixture {
protected:
    Settings settings{*world.defaults, *world.notifications};
    void SetUp() override {
        SimFixture::SetUp();
        platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
    }
};

TEST_F(HubModelHelperTest, AHubLayoutModelLoadsAndAnswersEveryRequestInOrder) {
    QTemporaryDir dir;
    const QString model = dir.filePath("tiny"), tone = dir.filePath("a tone.m4a");
    ASSERT_TRUE(QDir().mkpath(model));
    ASSERT_TRUE(copyModel(model));
    ASSERT_TRUE(makeTone(tone));

    QProcess helper;
    helper.start(helperPath, {model});
    ASSERT_TRUE(helper.waitForStarted(5000));
    QByteArray line;
    do {
        line = nextLine(helper);
    } while (!line.isEmpty() && line != "READY");
    ASSERT_EQ(line, "READY") << helper.readAllStandardError().toStdString();

    // The model's weights are random but for its output, which is made to say " the" (the
    // byte-level token "Ġthe") whatever it hears: only when the embedding, the last norm and the
    // vocabulary all arrived in place. A file that cannot be read is answered empty, in order.
    helper.write((tone + "\n" + dir.filePath("missing.m4a") + "\n" + tone + "\n").toUtf8());
    const QByteArray expected[] = {"TEXT\t the", "TEXT\t", "TEXT\t the"};
    for (const QByteArray& answer : expected) {
        do {
            line = nextLine(helper);
        } while (!line.isEmpty() && !line.startsWith("TEXT\t"));
        EXPECT_EQ(line, answer);
    }
    helper.write("__QUIT__\n");
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitCode(), 0);
}

TEST_F(HubModelHelperTest, ADamagedModelIsRefusedWithItsReasonAndThePreviousModelStays) {
    settings.set(true, Settings::Key::dictationEnabled);
    QTemporaryDir dir;
    const QString good = dir.filePath("good"), damaged = dir.filePath("damaged"),
                  tone = dir.filePath("tone.m4a");
    ASSERT_TRUE(QDir().mkpath(good) && QDir().mkpath(damaged));
    ASSERT_TRUE(copyModel(good) && copyModel(damaged));
    ASSERT_TRUE(makeTone(tone));
    QFile bin(damaged + "/model.bin");
    ASSERT_TRUE(bin.resize(bin.size() / 2));

    QString chosen = good;
    TranscriptionServer client(settings, platform::service<platform::Scheduler>(),
                               platform::service<platform::Processes>());
    client.setPathsProvider([&] { return std::optional<TranscriptionServer::Paths>({helperPath, chosen}); });
    QStringList refusals;
    client.setModelRefusedHandler(
        [&](const QString& model, const QString& reason) { refusals << model << reason; });
    std::optional<QString> first;
    client.transcribe(tone, [&](const QString& t) { first = t; });
    ASSERT_TRUE(waitUntil(
        scheduler(), [&] { return first.has_value(); }, 120000));
    EXPECT_EQ(*first, " the");
    ASSERT_TRUE(client.isReady());

    chosen = damaged;
    client.restartForModelChange();
    std::optional<QString> second;
    client.transcribe(tone, [&](const QString& t) { second = t; });
    ASSERT_TRUE(waitUntil(
        scheduler(), [&] { return second.has_value(); }, 120000));
    EXPECT_EQ(*second, " the");
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals[0], damaged);
    EXPECT_TRUE(
        refusals[1].startsWith("model failed to load: model.bin is truncated or damaged at variable "))
        << refusals[1].toStdString();
    // The request was answered by the helper running the previous model, which is still up.
    EXPECT_TRUE(client.isReady());
    EXPECT_EQ(client.runningModel(), good);
}

// The helper loads what the model check lets through: every forged folder the check refuses, the
// helper refuses too, with the same reason and an ordinary exit instead of a crash.
TEST_F(HubModelHelperTest, ForgedModelsAreRefusedByTheHelperWithoutACrash) {
    struct Outcome {
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;
        QByteArray out, err;
    };
    auto run = [](const QString& folder) {
        QProcess helper;
        helper.start(helperPath, {folder});
        Outcome o;
        if (!helper.waitForStarted(5000)) return o;
        // A model that loads says READY and then waits for requests; ask it to quit.
        QElapsedTimer clock;
        clock.start();
        while (helper.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
            helper.waitForReadyRead(200);
            o.out += helper.readAllStandardOutput();
            if (o.out.contains("READY\n")) {
                helper.write("__QUIT__\n");
                helper.closeWriteChannel();
            }
        }
        if (!helper.waitForFinished(10000)) helper.kill();
        helper.waitForFinished(5000);
        o.out += helper.readAllStandardOutput();
        o.err = helper.readAllStandardError();
        o.status = helper.exitStatus();
        o.code = helper.exitCode();
        return o;
    };
    QTemporaryDir dir;
    {
        const QString folder = dir.filePath("well-formed");
        ASSERT_TRUE(forged::write(folder, forged::whisper({}), 51865));
        const Outcome o = run(folder);
        ASSERT_TRUE(o.out.startsWith("READY\n")) << o.err.toStdString();
        EXPECT_EQ(o.status, QProcess::NormalExit);
        EXPECT_EQ(o.code, 0);
    }
    int n = 0;
    for (const forged::HostileModel& c : forged::hostileModels()) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QString::number(n++));
        forged::Model model = forged::whisper({});
        uint32_t tokens = 51865;
        c.forge(model, tokens);
        ASSERT_TRUE(forged::write(folder, model, tokens));
        const Outcome o = run(folder);
        EXPECT_EQ(o.status, QProcess::NormalExit) << o.err.toStdString();
        EXPECT_EQ(o.code, 1) << o.err.toStdString();
        EXPECT_FALSE(o.out.contains("READY"));
        EXPECT_TRUE(o.err.startsWith("model failed to load: ")) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(c.reason)) << o.err.toStdString();
    }
}

} // namespace
} // namespace tovrika::test
