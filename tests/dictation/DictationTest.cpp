// Local dictation on the virtual clock: voice detection, result handling and busy rules, with the
// cues' samples and the status panel's place.
#include "dictation/Dictation.h"
#include "dictation/DictationFeedback.h"
#include "platform/Paths.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimSounds.h"
#include "support/DictationServicesInstalled.h"
#include "support/SimFixture.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

namespace tovrika::test {
namespace {

// Plays back a list of levels, one per meter reading, then the last one forever.
class ScriptedRecorder : public LevelRecorder {
public:
    explicit ScriptedRecorder(std::vector<double> levels) : levels_(std::move(levels)) {}
    bool start(const QString& path, QString*) override {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("audio") == 5;
    }
    double averagePower() override {
        ++readings;
        return levels_.empty() ? -160 : levels_[std::min(readings - 1, int(levels_.size()) - 1)];
    }
    bool stop(QString*) override { return true; }
    int readings = 0;

private:
    std::vector<double> levels_;
};

class RecordingPanel : public DictationStatusPanel {
public:
    double widthFor(const QString& text) override { return 10.0 * double(text.size()); }
    void show(const QString& text, const QRectF& frame) override {
        events << "show " + text;
        frames << frame;
    }
    void hide() override { events << "hide"; }
    QStringList events;
    QList<QRectF> frames;
};

std::vector<double> run(std::initializer_list<std::pair<double, int>> parts) {
    std::vector<double> out;
    for (auto [level, count] : parts)
        out.insert(out.end(), count, level);
    return out;
}

class DictationTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        world.windowSystem.install();
        world.permissions->microphone = true;
        platform::services().install<platform::Pasteboard>(pasteboard);
        dictation = std::make_unique<Dictation>(
            installedDictationServices(),
            [this](const QString& path, std::function<void(const QString&)> done) {
                requests << path;
                answer = std::move(done);
            },
            nullptr, [this](const QString& t) { typed << t; }, panel);
    }
    void useLevels(std::vector<double> levels) {
        dictation->setRecorderFactory([this, levels] {
            auto r = std::make_unique<ScriptedRecorder>(levels);
            recorder = r.get();
            return r;
        });
    }
    // Starts a recording and counts the meter ticks until it stops by itself.
    int ticksUntilStop(std::vector<double> levels) {
        useLevels(std::move(levels));
        requests.clear();
        dictation->toggle();
        EXPECT_TRUE(dictation->isRecording());
        int ticks = 0;
        while (dictation->isRecording() && ticks < 1000) {
            scheduler().advance(0.1);
            ++ticks;
        }
        EXPECT_EQ(requests.size(), 1);
        if (answer) answer("");
        answer = nullptr;
        scheduler().runPending();
        return ticks;
    }

    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    std::shared_ptr<RecordingPanel> panel = std::make_shared<RecordingPanel>();
    std::unique_ptr<Dictation> dictation;
    ScriptedRecorder* recorder = nullptr;
    QStringList requests, typed;
    std::function<void(const QString&)> answer;
};

TEST_F(DictationTest, VoiceDetectionEndsTheRecording) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<double> levels;
        int ticks;
    } cases[] = {
        {"silence throughout runs the full minute", run({{-60, 1}}), 600},
        {"exactly -35 dBFS is silence", run({{-35, 1}}), 600},
        {"a level that is not a number is silence", run({{nan, 1}}), 600},
        {"speech then the 15th quiet tick", run({{-20, 5}, {-50, 100}}), 5 + 15},
        {"-35 after speech counts as quiet", run({{-20, 1}, {-35, 100}}), 1 + 15},
        {"NaN after speech counts as quiet", run({{-20, 1}, {nan, 100}}), 1 + 15},
        {"a 1.4 s pause does not end it", run({{-20, 1}, {-50, 14}, {-34.9, 1}, {-50, 100}}),
         1 + 14 + 1 + 15},
        {"quiet before speech never counts", run({{-50, 30}, {-20, 1}, {-50, 100}}), 30 + 1 + 15},
        {"speech never stopping ends at a minute", run({{-10, 1}}), 600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ticksUntilStop(c.levels), c.ticks) << c.name;
}

TEST_F(DictationTest, ResultsAreCopiedTypedAndAnnounced) {
    const struct {
        const char* recognised;
        bool inTextField;
        const char* pasted; // nullptr: nothing copied
        QStringList panelAfter;
    } cases[] = {
        {"hello world", false, "hello world.", {"show 📋 Copied to clipboard", "hide"}},
        {"  hello world \n", true, "hello world.", {"hide"}},
        {"Done!", false, "Done!", {"show 📋 Copied to clipboard", "hide"}},
        {"Wait…", true, "Wait…", {"hide"}},
        {"he said \"hi\"", false, "he said \"hi\".", {"show 📋 Copied to clipboard", "hide"}},
        {"(ok)", true, "(ok).", {"hide"}},
        {" \n\t ", true, nullptr, {"hide"}},
        {"", false, nullptr, {"hide"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recognised);
        world.windowSystem.windows->focusedEditable = c.inTextField;
        pasteboard->setString("previous");
        typed.clear();
        useLevels(run({{-20, 1}}));
        dictation->toggle();
        dictation->toggle();
        ASSERT_EQ(requests.size(), 1);
        const QString file = requests.takeFirst();
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith("tovrika-dict-"));
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(dictation->isBusy());
        scheduler().runPending();
        panel->events.clear();
        answer(c.recognised);
        scheduler().advance(1.4);
        EXPECT_FALSE(dictation->isBusy());
        EXPECT_FALSE(QFile::exists(file)) << "recording kept";
        EXPECT_EQ(pasteboard->string().value_or(""), c.pasted ? c.pasted : "previous");
        EXPECT_EQ(typed, c.pasted && c.inTextField ? QStringList{QString(c.pasted) + " "} : QStringList());
        EXPECT_EQ(panel->events, c.panelAfter);
    }
}

TEST_F(DictationTest, BusyAndPermissionRules) {
    useLevels(run({{-20, 1}}));
    int made = 0;
    dictation->setRecorderFactory([&made] {
        ++made;
        return std::make_unique<ScriptedRecorder>(std::vector<double>{-20});
    });
    dictation->toggle();
    scheduler().runPending();
    EXPECT_EQ(panel->events, QStringList{"show 🎙 Speak…"});
    dictation->toggle(); // stops at once, speech or not
    EXPECT_FALSE(dictation->isRecording());
    dictation->toggle(); // while recognising: nothing at all
    scheduler().runPending();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(panel->events, QStringList({"show 🎙 Speak…", "show ⏳ Recognizing…"}));
    answer("");
    dictation->toggle(); // idle again
    EXPECT_EQ(made, 2);
    dictation->toggle();

    world.permissions->microphone = false;
    answer("");
    dictation->toggle();
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(log().lines().contains("Tovrika dictation: microphone access denied"));
}

TEST_F(DictationTest, WithoutAMicrophoneThePanelSaysWhyAndGoes) {
    class NoDevice : public LevelRecorder {
    public:
        bool start(const QString&, QString* error) override {
            if (error) *error = noInputDevice;
            return false;
        }
        double averagePower() override { return -160; }
        bool stop(QString*) override { return false; }
    };
    dictation->setRecorderFactory([] { return std::make_unique<NoDevice>(); });
    dictation->toggle();
    scheduler().runPending();
    EXPECT_FALSE(dictation->isRecording());
    EXPECT_EQ(panel->events.last(), "show 🎙 No microphone is connected");
    scheduler().advance(Dictation::messageSeconds);
    EXPECT_EQ(panel->events.last(), "hide");
    EXPECT_TRUE(requests.isEmpty());
}

// The input is looked for at each start: one that appears after a dictation found none is used
// by the next.
TEST_F(DictationTest, AnInputThatAppearsLaterIsUsedByTheNextDictation) {
    bool connected = false;
    int made = 0;
    dictation->setRecorderFactory([&]() -> std::unique_ptr<LevelRecorder> {
        ++made;
        if (connected) return std::make_unique<ScriptedRecorder>(run({{-20, 5}, {-60, 20}}));
        class NoDevice : public LevelRecorder {
        public:
            bool start(const QString&, QString* error) override {
                if (error) *error = noInputDevice;
                return false;
            }
            double averagePower() override { return -160; }
            bool stop(QString*) override { return false; }
        };
        return std::make_unique<NoDevice>();
    });
    dictation->toggle();
    scheduler().advance(Dictation::messageSeconds);
    EXPECT_FALSE(dictation->isRecording());
    connected = true;
    dictation->toggle();
    EXPECT_TRUE(dictation->isRecording());
    EXPECT_EQ(made, 2);
    dictation->toggle();
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(DictationTest, CueSamples) {
    EXPECT_TRUE(DictationTones::buffer({}).empty());
    EXPECT_EQ(DictationTones::buffer(DictationTones::startCue()).size(), 11466u);
    const std::vector<float> recognizing = DictationTones::buffer(DictationTones::recognizingCue());
    ASSERT_EQ(recognizing.size(), 6615u + 1323u);
    float peak = 0;
    for (std::size_t i = 0; i < 6615; ++i)
        peak = std::max(peak, std::abs(recognizing[i]));
    EXPECT_NEAR(peak, 0.09, 0.002);
    for (std::size_t i = 6615; i < recognizing.size(); ++i)
        ASSERT_EQ(recognizing[i], 0.0f) << i;
    // The rise: sample 100 of a 440 Hz tone at 0.09 * 100 / 529.
    EXPECT_NEAR(recognizing[100], std::sin(2 * M_PI * 440 * 100 / 44100.0) * 0.09 * 100 / 529, 1e-6);
    // The second tone of the start cue begins after 90 ms and 30 ms of silence, at phase 0.
    const std::vector<float> start = DictationTones::buffer(DictationTones::startCue());
    EXPECT_EQ(start[3969 + 1323], 0.0f);
    EXPECT_NE(start[3969 + 1323 + 10], 0.0f);
    EXPECT_EQ(start[3969 + 100], 0.0f);
}

TEST_F(DictationTest, PanelSitsInsideTheBottomRightCornerOfTheUsableArea) {
    const struct {
        QRectF usable;
        double textWidth;
        QRectF frame;
    } cases[] = {
        {{0, 0, 1920, 1040}, 260, {1636, 972, 260, 44}},
        {{0, 30, 1280, 770}, 260, {996, 732, 260, 44}},
        {{1920, 0, 1024, 768}, 260, {2660, 700, 260, 44}},
        // A narrow text keeps the panel's width; a wide one widens it to the left, its right edge
        // staying 24 points inside the screen.
        {{0, 0, 1920, 1040}, 120, {1636, 972, 260, 44}},
        {{0, 0, 1920, 1040}, 340, {1556, 972, 340, 44}},
        // Never wider than the usable area less both insets.
        {{0, 0, 400, 300}, 900, {24, 232, 352, 44}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictationHUD::frameIn(c.usable, c.textWidth), c.frame) << c.textWidth;
}

TEST_F(DictationTest, ThePanelShowsInThePrimaryScreensCornerWhereverThatScreenLies) {
    // A second screen left of the primary, whose top is 200 points lower.
    world.windowSystem.screens->setScreens(
        {platform::Screen{"main", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1},
         platform::Screen{"left", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1}});
    auto shown = std::make_shared<RecordingPanel>();
    DictationHUD hud(scheduler(), platform::services().find<platform::Screens>(), nullptr, shown);
    hud.show("Listening");
    // The panel's own measure of a long text widens it.
    hud.show("The microphone is not connected right now"); // 41 characters, 410 points
    scheduler().runPending();
    EXPECT_EQ(shown->frames, QList<QRectF>({QRectF(3200 - 24 - 260, 1240 - 24 - 44, 260, 44),
                                            QRectF(3200 - 24 - 410, 1240 - 24 - 44, 410, 44)}));
}

// A cue's samples go to the sounds service, whatever output it finds; with none the cue's named
// sound plays instead, and the failure is logged.
TEST_F(DictationTest, CuesPlayTheirSamplesOrTheirNamedSoundWithoutAnOutput) {
    platform::sim::SimSounds& sounds = *world.sounds;
    DictationHUD hud(scheduler(), nullptr, &sounds);
    sounds.output = true;
    hud.play(DictationTones::startCue(), "Tink");
    scheduler().runPending();
    EXPECT_EQ(sounds.playedSamples, std::vector<std::size_t>{11466});
    EXPECT_TRUE(sounds.played.isEmpty());
    sounds.output = false;
    hud.play(DictationTones::doneCue(), "Glass");
    hud.play({}, "Pop");
    scheduler().runPending();
    EXPECT_EQ(sounds.played, QStringList({"Glass", "Pop"}));
    EXPECT_EQ(log().lines().count("Tovrika dictation tones: engine start failed: no audio output"), 1);
}

} // namespace
} // namespace tovrika::test
