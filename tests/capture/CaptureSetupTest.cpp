// The dictation shortcut set-up and the screenshot location on the simulated preference domains.
#include "capture/CaptureSetup.h"
#include "capture/RecordingsTree.h"
#include "platform/Defaults.h"
#include "platform/sim/SimEventTaps.h"
#include "support/SimFixture.h"

namespace tovrika::test {
namespace {

QVariantMap entry(QVariant enabled, QVariantList params) {
    return {{"enabled", enabled},
            {"value", QVariantMap{{"parameters", params}, {"type", QString("standard")}}}};
}

class CaptureSetupTest : public SimFixture {
protected:
    platform::Defaults& defaults() { return platform::service<platform::Defaults>(); }
};

// The system's own shortcut when one is usable, else Fn+F5 posted 15 ms apart.
TEST_F(CaptureSetupTest, DictationTriggerTakesTheFirstRoadThatWorks) {
    auto taps = std::make_shared<platform::sim::SimEventTaps>();
    platform::install<platform::EventTaps>(taps);
    struct Posted {
        platform::EventType type;
        quint16 key;
        quint64 flags;
        bool operator==(const Posted&) const = default;
    };
    auto posted = [&] {
        QList<Posted> out;
        for (const platform::Event& e : taps->posted)
            out.append({e.type(), e.keyCode(), e.flags()});
        return out;
    };
    using T = platform::EventType;
    defaults().setValue(
        DictationSetup::domain, DictationSetup::key,
        QVariantMap{{"164", entry(true, {qlonglong(100), qlonglong(2), qlonglong(0x1C0000)})}});
    DictationLauncher::trigger();
    EXPECT_EQ(posted(), (QList<Posted>{{T::KeyDown, 2, 0x1C0000}, {T::KeyUp, 2, 0x1C0000}}));
    EXPECT_TRUE(
        log().contains("Tovrika dictation: dispatched via system hotkey (com.apple.symbolichotkeys #164)"));

    taps->posted.clear();
    defaults().setValue(
        DictationSetup::domain, DictationSetup::key,
        QVariantMap{{"164", entry(false, {qlonglong(100), qlonglong(2), qlonglong(0x1C0000)})}});
    DictationLauncher::trigger();
    const quint64 fn = platform::EventFlags::Fn;
    EXPECT_EQ(posted(), (QList<Posted>{{T::FlagsChanged, 63, fn}}));
    scheduler().advance(0.016);
    EXPECT_EQ(posted().size(), 2);
    scheduler().advance(0.03);
    EXPECT_EQ(
        posted(),
        (QList<Posted>{
            {T::FlagsChanged, 63, fn}, {T::KeyDown, 96, fn}, {T::KeyUp, 96, fn}, {T::FlagsChanged, 63, 0}}));
    EXPECT_TRUE(log().contains("Trying Fn+F5 as last resort"));
}

TEST_F(CaptureSetupTest, DictationShortcutIsInstalledOnlyWhenNoneIsUsable) {
    const QVariantList ctrlOptCmdD{qlonglong(100), qlonglong(2), qlonglong(0x1C0000)};
    const QVariant other = QVariantMap{{"enabled", true}};
    const struct {
        const char* name;
        QVariant stored;
        bool replaced;
    } cases[] = {
        {"absent", QVariant(), true},
        {"not a dictionary", QString("junk"), true},
        {"usable", QVariantMap{{"164", entry(true, ctrlOptCmdD)}, {"60", other}}, false},
        {"disabled", QVariantMap{{"164", entry(false, ctrlOptCmdD)}, {"60", other}}, true},
        {"no key (65535)",
         QVariantMap{{"164", entry(true, {qlonglong(65535), qlonglong(65535), qlonglong(0)})}}, true},
        {"key code 0", QVariantMap{{"164", entry(true, {qlonglong(0), qlonglong(0), qlonglong(0)})}}, true},
        {"two parameters", QVariantMap{{"164", entry(true, {qlonglong(100), qlonglong(2)})}}, true},
        {"enabled as a number", QVariantMap{{"164", entry(qlonglong(1), ctrlOptCmdD)}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log().clear();
        if (c.stored.isValid())
            defaults().setValue(DictationSetup::domain, DictationSetup::key, c.stored);
        else
            defaults().remove(DictationSetup::domain, DictationSetup::key);
        DictationSetup::ensureShortcut();
        const QVariant after = defaults().value(DictationSetup::domain, DictationSetup::key);
        const auto usable = DictationSetup::usableShortcut(after);
        ASSERT_TRUE(usable);
        if (c.replaced) {
            EXPECT_EQ(*usable, std::make_pair(qint64(2), quint64(1835008)));
            EXPECT_EQ(log().lines(),
                      QStringList{"Tovrika dictation: installed default shortcut ⌃⌥⌘D into entry #164"});
            if (c.stored.typeId() == QMetaType::QVariantMap)
                EXPECT_EQ(after.toMap().value("60"), c.stored.toMap().value("60")) << "other entries kept";
        } else {
            EXPECT_EQ(after, c.stored);
            EXPECT_EQ(log().lines(), QStringList{"Tovrika dictation: shortcut already configured (keyCode=2, "
                                                 "mods=0x1c0000) — leaving as-is"});
        }
    }
}

TEST_F(CaptureSetupTest, ScreenshotLocationPointsAtTheScreenFolder) {
    const QString folder = RecordingsTree::folder(RecordingsTree::screen);
    const char* domain = ScreenCaptureLocationSetup::domain;
    ScreenCaptureLocationSetup::ensureLocation();
    EXPECT_EQ(defaults().value(domain, "location").toString(), folder);
    EXPECT_EQ(
        log().lines(),
        QStringList{"Tovrika captureLoc: changing location from '<default ~/Desktop>' to '" + folder + "'"});
    log().clear();
    ScreenCaptureLocationSetup::ensureLocation();
    EXPECT_TRUE(log().lines().isEmpty()) << "already there: nothing logged";
    defaults().setValue(domain, "location", QString("/home/u/Pictures"));
    ScreenCaptureLocationSetup::ensureLocation();
    EXPECT_EQ(
        log().lines(),
        QStringList{"Tovrika captureLoc: changing location from '/home/u/Pictures' to '" + folder + "'"});
}

} // namespace
} // namespace tovrika::test
