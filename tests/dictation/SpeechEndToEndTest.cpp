// Synthesised English speech through the client and the real helper with its built-in model.
#include "app/Settings.h"
#include "dictation/TranscriptionServer.h"
#include "platform/linux/LinuxServices.h"
#include "support/SimFixture.h"
#include "support/SpeechWait.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList words(const QString& text) {
    return text.toLower().split(QRegularExpression("[^a-z']+"), Qt::SkipEmptyParts);
}

class SpeechEndToEndTest : public SimFixture {
protected:
    Settings settings{*world.defaults, *world.notifications};
    void SetUp() override {
        SimFixture::SetUp();
        platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
    }
};

TEST_F(SpeechEndToEndTest, SpokenSentenceComesBackAsItsWords) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("speech.wav"), m4a = dir.filePath("speech sample.m4a");
    const QString sentence = "the weather is nice today";
    ASSERT_TRUE(run("espeak-ng", {"-v", "en-us+f2", "-s", "140", "-w", wav, sentence}));
    ASSERT_TRUE(
        run("ffmpeg", {"-v", "error", "-y", "-i", wav, "-ac", "1", "-ar", "16000", "-c:a", "aac", m4a}));

    TranscriptionServer client(settings, platform::service<platform::Scheduler>(),
                               platform::service<platform::Processes>());
    const QString whisper = QStringLiteral(TOVRIKA_WHISPER_DIR);
    client.setPathsProvider([&] {
        return std::optional<TranscriptionServer::Paths>(
            {whisper + "/frozen/transcribe/transcribe", whisper + "/model"});
    });
    std::optional<QString> text;
    client.transcribe(m4a, [&](const QString& t) { text = t; });
    ASSERT_TRUE(waitUntil(
        scheduler(), [&] { return text.has_value(); }, 240000));

    // The recogniser may miss a word; it must hear most of them, the distinctive one included,
    // and add little of its own.
    const QStringList expected = words(sentence), heard = words(*text);
    int matched = 0;
    for (const QString& w : expected)
        matched += heard.contains(w);
    EXPECT_GE(matched, 3) << text->toStdString();
    EXPECT_TRUE(heard.contains("weather")) << text->toStdString();
    EXPECT_LE(heard.size(), expected.size() + 3) << text->toStdString();
}

} // namespace
} // namespace tovrika::test
