#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "platform/linux/FileDefaults.h"
#include "platform/sim/SimDefaults.h"
#include "platform/sim/SimServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovrika::platform;
using tovrika::platform::linux_backend::FileDefaults;

TEST(PropertyList, RoundTripsEveryTypeInXmlAndBinary) {
    QVariantMap root{{"bool", true},
                     {"int", qlonglong(-42)},
                     {"big", qlonglong(1) << 40},
                     {"real", 2.5},
                     {"string", QString::fromUtf8("привет \"quoted\" <tag>")},
                     {"data", QByteArray("\x00\x01\xff", 3)},
                     {"date", QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15), Qt::UTC)},
                     {"array", QVariantList{qlonglong(1), QString("two"), false}},
                     {"dict", QVariantMap{{"nested", QVariantList{}}}}};
    for (bool binary : {false, true}) {
        QByteArray bytes = binary ? PropertyList::toBinary(root) : PropertyList::toXml(root);
        auto parsed = PropertyList::parse(bytes);
        ASSERT_TRUE(parsed.has_value()) << binary;
        EXPECT_EQ(parsed->toMap(), root) << binary;
        EXPECT_EQ(parsed->toMap()["bool"].typeId(), QMetaType::Bool);
        EXPECT_EQ(parsed->toMap()["int"].typeId(), QMetaType::LongLong);
    }
}

TEST(PropertyList, RejectsGarbage) {
    EXPECT_FALSE(PropertyList::parse("").has_value());
    EXPECT_FALSE(PropertyList::parse("not a plist at all").has_value());
    EXPECT_FALSE(PropertyList::parse("<?xml version=\"1.0\"?><plist><dict><key>a</key>").has_value());
}

class FileDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        services().clear();
        services().install<Log>(log);
    }
    void TearDown() override { services().clear(); }
    QTemporaryDir dir;
    std::shared_ptr<sim::SimLog> log = std::make_shared<sim::SimLog>();
};

TEST_F(FileDefaultsTest, AValueWrittenByOneInstanceIsReadByTheNext) {
    {
        FileDefaults a(dir.path(), "com.kolbar.tovrika");
        a.set("taskbarEnabled", true);
        a.set("word", QString("true"));
        a.set("height", 100);
        a.setValue(Defaults::globalDomain, "AppleInterfaceStyle", QString("Dark"));
    }
    FileDefaults b(dir.path(), "com.kolbar.tovrika");
    EXPECT_EQ(b.object("taskbarEnabled"), QVariant(true));
    // A stored string "true" stays a string.
    EXPECT_EQ(b.object("word").typeId(), QMetaType::QString);
    EXPECT_EQ(b.object("height"), QVariant(qlonglong(100)));
    // The global domain is on the search list.
    EXPECT_EQ(b.object("AppleInterfaceStyle").toString(), "Dark");
    EXPECT_FALSE(b.object("missing").isValid());
}

TEST_F(FileDefaultsTest, TwoWritersOfOneDomainKeepEachOthersKeys) {
    FileDefaults a(dir.path(), "d");
    FileDefaults b(dir.path(), "d");
    a.set("fromA", 1);
    b.set("fromB", 2);
    a.set("fromA2", 3);
    FileDefaults c(dir.path(), "d");
    EXPECT_EQ(c.object("fromA").toLongLong(), 1);
    EXPECT_EQ(c.object("fromB").toLongLong(), 2);
    EXPECT_EQ(c.object("fromA2").toLongLong(), 3);
}

TEST_F(FileDefaultsTest, ReadsComeFromMemoryUntilReload) {
    FileDefaults a(dir.path(), "d");
    FileDefaults b(dir.path(), "d");
    EXPECT_FALSE(b.object("k").isValid());
    a.set("k", QString("v"));
    EXPECT_FALSE(b.object("k").isValid());
    b.reload("d");
    EXPECT_EQ(b.object("k").toString(), "v");
}

// update() starts from what is stored now, not from what this instance cached.
TEST_F(FileDefaultsTest, UpdateReadsTheStoredValueAndWritesTheResult) {
    FileDefaults a(dir.path(), "d");
    FileDefaults b(dir.path(), "d");
    EXPECT_FALSE(b.object("list").isValid()); // b caches the domain before a writes
    a.set("list", QVariantList{QString("a")});
    EXPECT_FALSE(b.object("list").isValid());
    auto append = [](const QString& item) {
        return [item](const QVariant& stored) { return QVariant(stored.toList() << item); };
    };
    b.update("d", "list", append("b"));
    a.update("d", "list", append("c"));
    EXPECT_EQ(a.object("list"), QVariant(QVariantList{"a", "b", "c"}));
    FileDefaults fresh(dir.path(), "d");
    EXPECT_EQ(fresh.object("list"), QVariant(QVariantList{"a", "b", "c"}));

    // An absent key reads as invalid; an invalid result removes the key; other keys stay.
    a.set("other", 1);
    QVariant seen = QString("not called");
    a.update("d", "missing", [&](const QVariant& stored) {
        seen = stored;
        return QVariant(5); // int: stored as a property-list integer
    });
    EXPECT_FALSE(seen.isValid());
    EXPECT_EQ(FileDefaults(dir.path(), "d").object("missing").typeId(), QMetaType::LongLong);
    a.update("d", "list", [](const QVariant&) { return QVariant(); });
    FileDefaults after(dir.path(), "d");
    EXPECT_FALSE(after.object("list").isValid());
    EXPECT_EQ(after.object("other").toLongLong(), 1);
}

TEST(SimDefaultsUpdate, ReadsTheValueAndWritesTheResult) {
    sim::SimDefaults d("app");
    d.update("app", "n", [](const QVariant& v) { return QVariant(v.toLongLong() + 1); });
    d.update("app", "n", [](const QVariant& v) { return QVariant(v.toLongLong() + 1); });
    EXPECT_EQ(d.object("n"), QVariant(qlonglong(2)));
    d.update("app", "n", [](const QVariant&) { return QVariant(); });
    EXPECT_FALSE(d.object("n").isValid());
}

TEST_F(FileDefaultsTest, DamagedFileReadsEmptyIsLoggedAndKeptAsideOnNextWrite) {
    QDir().mkpath(dir.path());
    QFile f(dir.path() + "/d.plist");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><plist><dict><key>broken");
    f.close();

    FileDefaults a(dir.path(), "d");
    EXPECT_FALSE(a.object("anything").isValid());
    EXPECT_TRUE(log->contains("damaged preferences file"));

    a.set("fresh", true);
    QStringList aside = QDir(dir.path()).entryList({"d.plist.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.path() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("broken"));

    FileDefaults b(dir.path(), "d");
    EXPECT_EQ(b.object("fresh"), QVariant(true));
}

TEST_F(FileDefaultsTest, ForeignDomainsAreSeparateFiles) {
    FileDefaults a(dir.path(), "com.kolbar.tovrika");
    a.setValue("com.apple.dock", "autohide", true);
    EXPECT_TRUE(QFile::exists(dir.path() + "/com.apple.dock.plist"));
    EXPECT_FALSE(a.object("autohide").isValid());
    a.remove("com.apple.dock", "autohide");
    FileDefaults b(dir.path(), "x");
    EXPECT_FALSE(b.value("com.apple.dock", "autohide").isValid());
}
