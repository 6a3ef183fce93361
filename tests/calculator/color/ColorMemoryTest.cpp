#include "calculator/color/ColorMemory.h"
#include "ColorPrinters.h"
#include "platform/linux/FileDefaults.h"
#include "support/SimFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <vector>

using namespace tovrika;

namespace {

class ColorMemoryTest : public test::SimFixture {
protected:
    platform::Defaults& defaults() { return *world.defaults; }
    void storeRaw(const QVariant& v) { defaults().set(ColorMemory::key, v); }
};

Color rgb(int r, int g, int b) {
    return Color::rgb(r / 255.0, g / 255.0, b / 255.0);
}

QStringList numbered(int count, int red) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << hexString(rgb(red, i, 0));
    return out;
}

} // namespace

TEST_F(ColorMemoryTest, LoadTakesOnlyAnArrayOfStrings) {
    EXPECT_TRUE(ColorMemory::load(defaults()).isEmpty());
    storeRaw(QVariantList{"#FF0000", "abc", "nonsense"});
    EXPECT_EQ(ColorMemory::load(defaults()), (QStringList{"#FF0000", "abc", "nonsense"}))
        << "stored texts as they are";
    storeRaw(QVariantList{"#FF0000", qlonglong(3)});
    EXPECT_TRUE(ColorMemory::load(defaults()).isEmpty());
    storeRaw(QString("#FF0000"));
    EXPECT_TRUE(ColorMemory::load(defaults()).isEmpty());
    QVariantList longer;
    for (const QString& s : numbered(40, 1))
        longer << s;
    storeRaw(longer);
    EXPECT_EQ(ColorMemory::load(defaults()).size(), 40) << "a longer stored list is read whole";
}

TEST_F(ColorMemoryTest, RememberingMovesAColourToTheFrontAndKeeps30) {
    ColorMemory::remember(defaults(), rgb(255, 0, 0));
    ColorMemory::remember(defaults(), rgb(0, 255, 0));
    EXPECT_EQ(ColorMemory::remember(defaults(), rgb(255, 0, 0)), (QStringList{"#FF0000", "#00FF00"}));

    // The same colour stored in another form or letter case is the same entry.
    storeRaw(QVariantList{"#00ff00", "abc", "nonsense", "#aabbcc"});
    EXPECT_EQ(ColorMemory::remember(defaults(), rgb(0xAA, 0xBB, 0xCC)),
              (QStringList{"#AABBCC", "#00ff00", "nonsense"}));
    EXPECT_EQ(ColorMemory::load(defaults()), (QStringList{"#AABBCC", "#00ff00", "nonsense"}));

    ColorMemory::clear(defaults());
    for (const QString& hex : numbered(31, 7))
        ColorMemory::remember(defaults(), *colorFromHex(hex));
    const QStringList stored = ColorMemory::load(defaults());
    ASSERT_EQ(stored.size(), 30) << "the 31st colour pushes the oldest out";
    EXPECT_EQ(stored.first(), numbered(31, 7).last());
    EXPECT_FALSE(stored.contains(numbered(31, 7).first()));
}

TEST_F(ColorMemoryTest, ClearEmptiesTheStoredList) {
    ColorMemory::remember(defaults(), rgb(1, 2, 3));
    EXPECT_TRUE(ColorMemory::clear(defaults()).isEmpty());
    EXPECT_EQ(defaults().object(ColorMemory::key), QVariant(QVariantList{})) << "written as an empty array";
}

TEST_F(ColorMemoryTest, LoadingAPaletteReplacesOrAddsInFront) {
    const QStringList old = {"#111111", "#222222", "abc"};
    const QStringList loaded = {"#333333", "#222222"};
    using C = ColorMemory::LoadChoice;
    EXPECT_EQ(ColorMemory::merged(loaded, old, C::Replace), loaded);
    EXPECT_EQ(ColorMemory::merged(loaded, old, C::Add),
              (QStringList{"#333333", "#222222", "#111111", "#AABBCC"}))
        << "an old colour that is also loaded takes the loaded one's place";
    EXPECT_EQ(ColorMemory::merged(numbered(40, 1), old, C::Replace), numbered(30, 1));
    const QStringList added = ColorMemory::merged(numbered(25, 1), numbered(10, 2), C::Add);
    EXPECT_EQ(added, numbered(25, 1) + numbered(5, 2)) << "the old colours at the end are dropped";

    storeRaw(QVariantList{"#111111", "#222222"});
    EXPECT_EQ(ColorMemory::loadPalette(defaults(), loaded, C::Add),
              (QStringList{"#333333", "#222222", "#111111"}));
    EXPECT_EQ(ColorMemory::load(defaults()), (QStringList{"#333333", "#222222", "#111111"}));
    EXPECT_EQ(ColorMemory::loadPalette(defaults(), {"#444444"}, C::Replace), QStringList{"#444444"});
}

// Two windows, each with its store reading the same preferences file: what one remembers, the
// other's next change keeps, since every change is made to a fresh read under the file's lock.
// (A window writing back its own copy would wipe the other's colour.)
TEST(ColorMemoryWindows, ColoursRememberedInOneWindowSurviveAnother) {
    QTemporaryDir folder;
    platform::linux_backend::FileDefaults first(folder.path(), "com.kolbar.ostrevan-calculator");
    platform::linux_backend::FileDefaults second(folder.path(), "com.kolbar.ostrevan-calculator");
    QStringList a = ColorMemory::load(first);
    QStringList b = ColorMemory::load(second);
    a = ColorMemory::remember(first, rgb(255, 0, 0));
    b = ColorMemory::remember(second, rgb(0, 255, 0));
    EXPECT_EQ(b, (QStringList{"#00FF00", "#FF0000"}));
    a = ColorMemory::remember(first, rgb(0, 0, 255));
    EXPECT_EQ(a, (QStringList{"#0000FF", "#00FF00", "#FF0000"}));
    b = ColorMemory::loadPalette(second, {"#FFFFFF"}, ColorMemory::LoadChoice::Add);
    EXPECT_EQ(b, (QStringList{"#FFFFFF", "#0000FF", "#00FF00", "#FF0000"}));
    EXPECT_EQ(ColorMemory::load(first), b);
    a = ColorMemory::clear(first);
    EXPECT_TRUE(ColorMemory::load(second).isEmpty()) << "the memory is one list";
}

// Calculator processes remembering at the same moment: no colour is lost.
TEST(ColorMemoryWindows, ProcessesRememberingAtOnceKeepEveryColour) {
    QTemporaryDir folder;
    const int processes = 2, perProcess = 15; // 30 fit in the memory
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int p = 0; p < processes; ++p) {
        auto writer = std::make_unique<QProcess>();
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->start(TOVRIKA_COLOR_MEMORY_WRITER,
                      {folder.path(), QString::number(p + 1), QString::number(perProcess)});
        writers.push_back(std::move(writer));
    }
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(60000));
        ASSERT_EQ(writer->exitCode(), 0);
    }
    platform::linux_backend::FileDefaults stored(folder.path(), "com.kolbar.ostrevan-calculator");
    QStringList inStore = ColorMemory::load(stored), expected;
    for (int p = 0; p < processes; ++p)
        expected += numbered(perProcess, p + 1);
    inStore.sort();
    expected.sort();
    EXPECT_EQ(inStore.join(" ").toStdString(), expected.join(" ").toStdString());
}
