#include "platform/FileReplacement.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "platform/linux/FileDefaults.h"
#include "platform/sim/SimDefaults.h"
#include "platform/sim/SimServices.h"
#include "platform/sim/VirtualScheduler.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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
        setProcessLog(log);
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
    // A file of the very same size, but not the one `a` last wrote.
    b.set("fromA", 7);
    a.set("fromA3", 4);
    FileDefaults c(dir.path(), "d");
    EXPECT_EQ(c.object("fromA").toLongLong(), 7);
    EXPECT_EQ(c.object("fromA3").toLongLong(), 4);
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

// A file nested far deeper than any real one: libplist reads and frees recursively, so such a
// file must never reach it. Both forms, at the depth that used to overflow the stack.
QByteArray deepXml(int depth) {
    QByteArray data = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    data.reserve(depth * 15 + 100);
    for (int i = 0; i < depth; ++i)
        data += "<array>";
    for (int i = 0; i < depth; ++i)
        data += "</array>";
    return data + "</plist>\n";
}

// Object i is a one-element array holding object i + 1; the last is an empty array.
QByteArray deepBinary(quint32 depth) {
    QByteArray data = "bplist00";
    std::vector<quint32> offsets;
    auto be = [&](quint64 v, int width) {
        for (int k = width - 1; k >= 0; --k)
            data += char((v >> (8 * k)) & 0xff);
    };
    for (quint32 i = 0; i < depth; ++i) {
        offsets.push_back(quint32(data.size()));
        if (i + 1 < depth) {
            data += char(0xA1);
            be(i + 1, 4);
        } else {
            data += char(0xA0);
        }
    }
    const quint64 table = quint64(data.size());
    for (quint32 o : offsets)
        be(o, 4);
    data += QByteArray(6, '\0');
    data += char(4); // offset size
    data += char(4); // reference size
    be(depth, 8);
    be(0, 8);
    be(table, 8);
    return data;
}

TEST(PropertyList, RefusesDeepNestingBeforeTheLibrarySeesIt) {
    for (bool binary : {false, true}) {
        const QByteArray deep = binary ? deepBinary(1000000) : deepXml(1000000);
        QString why;
        EXPECT_FALSE(PropertyList::parse(deep, &why).has_value()) << binary;
        EXPECT_TRUE(why.contains("nested deeper")) << why.toStdString();
        // Nesting within the bound still reads, to its innermost level.
        const QByteArray fine = binary ? deepBinary(200) : deepXml(200);
        auto parsed = PropertyList::parse(fine);
        ASSERT_TRUE(parsed.has_value()) << binary;
        QVariant v = *parsed;
        int levels = 1;
        while (!v.toList().isEmpty()) {
            v = v.toList().first();
            ++levels;
        }
        EXPECT_EQ(levels, 200) << binary;
    }
}

TEST(PropertyList, RefusesSharedContainersThatExpandBeyondTheNodeBound) {
    // 40 arrays, each holding the next one twice: 2^40 values once expanded, a few hundred bytes on disk.
    QByteArray data = "bplist00";
    std::vector<quint32> offsets;
    const quint32 n = 40;
    for (quint32 i = 0; i < n; ++i) {
        offsets.push_back(quint32(data.size()));
        if (i + 1 < n) {
            data += char(0xA2);
            data += char(i + 1);
            data += char(i + 1);
        } else {
            data += char(0x09); // true
        }
    }
    const quint64 table = quint64(data.size());
    for (quint32 o : offsets)
        data += char(o);
    data += QByteArray(6, '\0');
    data += char(1);
    data += char(1);
    for (quint64 v : {quint64(n), quint64(0), table})
        for (int k = 7; k >= 0; --k)
            data += char((v >> (8 * k)) & 0xff);
    QString why;
    EXPECT_FALSE(PropertyList::parse(data, &why).has_value());
    EXPECT_TRUE(why.contains("values")) << why.toStdString();
}

TEST(PropertyList, XmlDepthIgnoresMarkupInCommentsCdataAndAttributes) {
    QByteArray opens;
    for (int i = 0; i < 400; ++i)
        opens += "<array>";
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY x \"<array>\">]>\n"
                           "<plist version=\"1.0\" note=\"a > b\"><dict><!-- " +
                           opens + " --><key>k</key><string><![CDATA[" + opens +
                           "]]></string><key>e</key><array/></dict></plist>";
    auto parsed = PropertyList::parse(xml);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->toMap().value("k").toString(), QString::fromLatin1(opens));
}

TEST_F(FileDefaultsTest, DeepPreferencesFilesReadAsDamagedAndAreMovedAside) {
    for (bool binary : {false, true}) {
        const QString domain = binary ? "deep-binary" : "deep-xml";
        QFile f(dir.path() + "/" + domain + ".plist");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(binary ? deepBinary(1000000) : deepXml(1000000));
        f.close();

        FileDefaults a(dir.path(), domain);
        EXPECT_TRUE(a.dictionary(domain).isEmpty());
        EXPECT_TRUE(log->contains("damaged preferences file " + f.fileName() + " (nested deeper"))
            << log->lines().join('\n').toStdString();
        a.set("fresh", true);
        EXPECT_EQ(QDir(dir.path()).entryList({domain + ".plist.damaged-*"}, QDir::Files).size(), 1);
        FileDefaults b(dir.path(), domain);
        EXPECT_EQ(b.dictionary(domain), (QVariantMap{{"fresh", true}}));
    }
}

TEST_F(FileDefaultsTest, AnOversizedFileReadsAsDamaged) {
    QFile f(dir.path() + "/big.plist");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(PropertyList::maxBytes + 1));
    f.close();
    FileDefaults a(dir.path(), "big");
    EXPECT_TRUE(a.dictionary("big").isEmpty());
    EXPECT_TRUE(log->contains("(larger than")) << log->lines().join('\n').toStdString();
}

// The writer never makes a file its reader refuses: a change that would take the domain past the
// reader's limit is not stored (in memory either, and said once in the log), and every other key
// survives a fresh start.
TEST_F(FileDefaultsTest, AChangeThatWouldPassTheReadersLimitIsRefusedAndTheRestSurvives) {
    const qsizetype third = PropertyList::maxBytes / 3 + 1;
    struct Case {
        const char* name;
        std::function<void(FileDefaults&)> change;
        QStringList refused;
        FileDefaults::Writes writes = FileDefaults::Writes::immediate;
    };
    const Case cases[] = {
        {"one value over the limit",
         [](FileDefaults& d) { d.set("big", QString(PropertyList::maxBytes, 'x')); },
         {"big"}},
        {"the third of three large values",
         [third](FileDefaults& d) {
             for (const char* key : {"one", "two", "three"})
                 d.set(key, QString(third, key[0]));
         },
         {"three"}},
        {"a large value through update",
         [](FileDefaults& d) {
             d.update("d", "big", [](const QVariant&) { return QString(PropertyList::maxBytes, 'u'); });
         },
         {"big"}},
        {"a burst written at once keeps what fits",
         [third](FileDefaults& d) {
             for (const char* key : {"one", "two"})
                 d.set(key, QString(third, key[0]));
             d.set("big", QString(2 * third, 'x'));
         },
         {"big"},
         FileDefaults::Writes::coalesced},
    };
    sim::VirtualScheduler scheduler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        log->clear();
        {
            FileDefaults d(folder.path(), "d", c.writes, &scheduler);
            d.set("kept", true);
            c.change(d);
            d.flush();
            for (const QString& key : c.refused) {
                EXPECT_FALSE(d.object(key).isValid()) << key.toStdString(); // as the next start will see it
                EXPECT_EQ(log->lines().filter(" " + key + " is not stored").size(), 1) << key.toStdString();
            }
        }
        EXPECT_LE(QFileInfo(folder.path() + "/d.plist").size(), PropertyList::maxBytes);
        FileDefaults fresh(folder.path(), "d");
        const QVariantMap stored = fresh.dictionary("d");
        EXPECT_EQ(stored.value("kept"), QVariant(true));
        for (const QString& key : c.refused)
            EXPECT_FALSE(stored.contains(key)) << key.toStdString();
        EXPECT_FALSE(log->contains("damaged"));
    }
}

// A writer killed half-way leaves its temporary beside the file, with the content it was writing;
// the sweep at start removes those, never the one a live writer holds.
TEST_F(FileDefaultsTest, TemporariesOfDeadWritersAreSweptThoseOfLiveOnesStay) {
    auto make = [&](const QString& name) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cleared clipboard text");
    };
    make("d.plist.new-4242-0");  // a killed writer's
    make("d.plist.new-4243-17"); // held by a live writer in another process, below
    make("d.plist");             // not a temporary, and neither are these
    make("notes.new-4242-0.txt");
    make("d.plist.new-x");
    QProcess holder;
    holder.start("flock", {"-o", dir.path() + "/d.plist.new-4243-17", "-c", "echo held; read line"});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    // One written by this process right now.
    FileReplacement writing(dir.path() + "/e.plist");
    ASSERT_TRUE(writing.write("half"));

    EXPECT_EQ(FileReplacement::removeAbandoned(dir.path()), 1);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(left, (QStringList{"d.plist", "d.plist.new-4243-17", "d.plist.new-x",
                                 QFileInfo(writing.temporaryPath()).fileName(), "notes.new-4242-0.txt"}));

    holder.kill(); // the writer dies
    holder.waitForFinished(60000);
    EXPECT_EQ(FileReplacement::removeAbandoned(dir.path()), 1);
    EXPECT_FALSE(QFile::exists(dir.path() + "/d.plist.new-4243-17"));
    // The live one is still this writer's to commit.
    ASSERT_TRUE(writing.commit());
    QFile done(dir.path() + "/e.plist");
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    EXPECT_EQ(done.readAll(), "half");
}

// Eight processes, 200 keys each, all at once into one domain: every key must arrive, and no
// writer may give up on the lock and write over the others.
TEST(FileDefaultsProcesses, ParallelWritersOfOneDomainLoseNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int writers = 8, keys = 200;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < writers; ++w) {
        auto p = std::make_unique<QProcess>();
        p->start(TOVRIKA_DEFAULTS_WRITER,
                 {dir.path(), "shared.domain", QString("w%1-").arg(w), QString::number(keys)});
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        EXPECT_EQ(p->exitCode(), 0) << err.toStdString();
        EXPECT_FALSE(err.contains("could not lock")) << err.toStdString();
    }
    auto stored = PropertyList::readFile(dir.path() + "/shared.domain.plist");
    ASSERT_TRUE(stored.has_value());
    const QVariantMap map = stored->toMap();
    EXPECT_EQ(map.size(), writers * keys);
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < keys; ++i)
            ASSERT_EQ(map.value(QString("w%1-%2").arg(w).arg(i)), QVariant(qlonglong(i))) << w << " " << i;
}

// A holder that stays alive keeps the lock: the write waits, never writes without it, and its
// change goes out with the next write once the lock is free.
TEST_F(FileDefaultsTest, AWriteNeverGoesOutWithoutTheLock) {
    FileDefaults a(dir.path(), "d");
    a.set("before", 1);
    QProcess holder;
    // -o: the lock stays with flock itself, so ending it ends the hold; the shell ends with its input.
    holder.start("flock", {"-o", dir.path() + "/d.plist.lock", "-c", "echo held; read line"});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    QElapsedTimer clock;
    clock.start();
    a.set("during", 2);
    EXPECT_GE(clock.elapsed(), FileDefaults::lockTimeoutMs - 100);
    EXPECT_TRUE(log->contains("could not lock"));
    EXPECT_TRUE(log->contains("another process holds it"));
    EXPECT_TRUE(a.hasPendingChanges());
    EXPECT_EQ(a.object("during"), QVariant(qlonglong(2))); // this process sees its own change
    FileDefaults onDisk(dir.path(), "d");
    EXPECT_FALSE(onDisk.object("during").isValid());
    holder.kill(); // a dead holder's lock goes with it
    holder.waitForFinished(60000);
    a.set("after", 3);
    EXPECT_FALSE(a.hasPendingChanges());
    FileDefaults later(dir.path(), "d");
    EXPECT_EQ(later.dictionary("d"),
              (QVariantMap{{"before", qlonglong(1)}, {"during", qlonglong(2)}, {"after", qlonglong(3)}}));
}

// A change still pending when the program ends is written then, even when another process keeps
// the lock for longer than an ordinary write waits for it.
TEST(FileDefaultsProcesses, AChangeKeptPendingIsWrittenAtExit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess holder;
    holder.start("flock", {"-o", dir.path() + "/d.plist.lock", "-c", "echo held; read line"});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    QProcess writer;
    writer.start(TOVRIKA_DEFAULTS_WRITER, {dir.path(), "d", "k", "3", "keep"});
    ASSERT_TRUE(writer.waitForReadyRead(60000)) << writer.readAllStandardError().toStdString();
    EXPECT_EQ(writer.readAllStandardOutput().trimmed(), "pending");
    // Past the wait of an ordinary write, the ending program still waits for the lock.
    EXPECT_FALSE(writer.waitForFinished(FileDefaults::lockTimeoutMs + 2000));
    holder.kill();
    holder.waitForFinished(60000);
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    auto stored = PropertyList::readFile(dir.path() + "/d.plist");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->toMap(),
              (QVariantMap{{"k0", qlonglong(0)}, {"k1", qlonglong(1)}, {"k2", qlonglong(2)}}));
}

// On a full disk the log says the disk is full: whether the lock file cannot be made (no room for
// another file) or the new content cannot be written. A small memory file system, mounted in a
// private namespace of the writer alone, is the full disk.
TEST(FileDefaultsProcesses, AFullDiskIsNamedInTheLog) {
    QProcess probe;
    probe.start("unshare", {"--user", "--map-root-user", "--mount", "true"});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no private mount namespace here";
    const struct {
        const char* name;
        QString fill; // how the disk is filled, in the shell
        const char* line;
    } cases[] = {
        {"no room for the lock file", "mount -t tmpfs -o size=64k,nr_inodes=2 tmpfs \"$d\"",
         "could not lock"},
        {"no room for the content",
         "mount -t tmpfs -o size=16k tmpfs \"$d\" && "
         "dd if=/dev/zero of=\"$d/fill\" bs=4k 2>/dev/null; touch \"$d/d.plist.lock\"",
         "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcess writer;
        writer.start("unshare", {"--user", "--map-root-user", "--mount", "sh", "-c",
                                 "d=\"$1\"; " + c.fill + "; exec \"$2\" \"$d\" d k 1", "sh", dir.path(),
                                 TOVRIKA_DEFAULTS_WRITER});
        ASSERT_TRUE(writer.waitForFinished(60000));
        const QString err = QString::fromUtf8(writer.readAllStandardError());
        EXPECT_NE(writer.exitCode(), 0) << "the change stays pending";
        EXPECT_TRUE(err.contains(c.line)) << err.toStdString();
        EXPECT_TRUE(err.contains("(the disk is full)")) << err.toStdString();
    }
}

// A burst of changes is one write of the file, once the burst is over.
TEST_F(FileDefaultsTest, CoalescedChangesAreWrittenOnceAfterTheBurst) {
    auto scheduler = std::make_shared<sim::VirtualScheduler>();
    FileDefaults a(dir.path(), "d", FileDefaults::Writes::coalesced, scheduler.get());
    const QString path = a.fileFor("d");
    for (int i = 0; i < 10000; ++i)
        a.set("composerPanelEnabled", i % 2 == 0);
    a.remove("d", "composerPanelEnabled");
    a.set("taskbarEnabled", true);
    scheduler->runPending();
    EXPECT_FALSE(QFile::exists(path)); // nothing written during the burst
    EXPECT_EQ(a.object("taskbarEnabled"), QVariant(true));
    scheduler->advance(FileDefaults::coalesceDelay);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(a.hasPendingChanges());
    EXPECT_EQ(PropertyList::readFile(path)->toMap(), (QVariantMap{{"taskbarEnabled", true}}));

    // Another process's key written meanwhile survives the next coalesced write.
    FileDefaults other(dir.path(), "d");
    other.set("fromOther", 7);
    a.set("later", 1);
    scheduler->advance(1);
    FileDefaults c(dir.path(), "d");
    EXPECT_EQ(c.object("fromOther").toLongLong(), 7);
    EXPECT_EQ(c.object("later").toLongLong(), 1);

    // What is still pending goes out when the store goes away.
    {
        FileDefaults b(dir.path(), "e", FileDefaults::Writes::coalesced, scheduler.get());
        b.set("k", QString("v"));
    }
    FileDefaults d(dir.path(), "e");
    EXPECT_EQ(d.object("k").toString(), "v");
}
