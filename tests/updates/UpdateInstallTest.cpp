// Installing an update archive over a bundle: real processes (the watcher and the bundles'
// executables), archives built here and served from the loopback server.
#include "support/TarEntries.h"
#include "updates/BundleInstaller.h"
#include "updates/UpdatesFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <climits>
#include <zlib.h>

using namespace tovrika;
using Choice = UpdatePrompts::Choice;

namespace {

const QString kDamaged = "The downloaded file is damaged or incomplete. Please try again.";

// Starts detached programs for real; the running process has no pid to wait for.
class RealDetached : public platform::sim::SimProcesses {
public:
    std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) override {
        SimProcesses::startDetached(program, arguments);
        qint64 pid = 0;
        if (!QProcess::startDetached(program, arguments, {}, &pid)) return std::nullopt;
        return pid;
    }
    qint64 currentPid() const override { return 0; }
};

// One tar entry; `type` as in the header ('0' file, '5' folder, '2' symlink, '1' hard link, '3' device).
using Entry = tovrika::test::TarEntry;

// The entries' headers and data, without the end of the archive.
QByteArray tarEntries(const QList<Entry>& entries) {
    QByteArray out;
    for (const Entry& e : entries)
        out += tovrika::test::tarEntry(e);
    return out;
}

QByteArray tarOf(const QList<Entry>& entries) {
    return tarEntries(entries) + QByteArray(1024, '\0');
}

QByteArray gzip(const QByteArray& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// Writes the archive, gzipped, into `target` and unpacks it into target/out.
bool unpackInto(const QTemporaryDir& target, const QByteArray& tar, QString* why) {
    const QString archive = target.filePath("case.tar.gz");
    QFile f(archive);
    if (!f.open(QIODevice::WriteOnly) || f.write(gzip(tar)) < 0 || !f.flush() ||
        !QDir(target.path()).mkdir("out")) {
        *why = "the test could not write its archive";
        return false;
    }
    f.close();
    return BundleInstaller::unpack(archive, target.filePath("out"), "Tovrika.app", why);
}

QByteArray infoPlist(const QString& version) {
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>com.kolbar.tovrika</string>"
                   "<key>CFBundleExecutable</key><string>Tovrika</string>"
                   "<key>CFBundleShortVersionString</key><string>%1</string></dict></plist>\n")
        .arg(version)
        .toUtf8();
}

QByteArray fakeExecutable() {
    QFile f(TOVRIKA_UPDATE_FAKE_APP);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The entries of a bundle of `version` whose executable behaves as `behaviour`.
QList<Entry> bundleEntries(const QString& version, const QByteArray& behaviour) {
    return {
        {"Tovrika.app/", '5', {}, {}, 0755},
        {"Tovrika.app/Contents/", '5', {}, {}, 0755},
        {"Tovrika.app/Contents/Info.plist", '0', infoPlist(version)},
        {"Tovrika.app/Contents/MacOS/", '5', {}, {}, 0755},
        {"Tovrika.app/Contents/MacOS/Tovrika", '0', fakeExecutable(), {}, 0755},
        {"Tovrika.app/Contents/Resources/", '5', {}, {}, 0755},
        {"Tovrika.app/Contents/Resources/behaviour", '0', behaviour + ' ' + version.toUtf8()},
        // A link that stays inside the bundle is kept.
        {"Tovrika.app/Contents/Resources/info-link", '2', {}, "../Info.plist", 0777},
        // Links through links, listed before the folders they lead to, as a framework has them.
        {"Tovrika.app/Contents/Frameworks/Q.framework/Headers", '2', {}, "Versions/Current/Headers", 0777},
        {"Tovrika.app/Contents/Frameworks/Q.framework/Versions/Current", '2', {}, "A", 0777},
        {"Tovrika.app/Contents/Frameworks/Q.framework/Versions/A/Headers/q.h", '0', "header"}};
}

Entry paxOf(const QList<std::pair<QByteArray, QByteArray>>& records) {
    return tovrika::test::paxEntry(records);
}
Entry pax(const QByteArray& key, const QByteArray& value) {
    return paxOf({{key, value}});
}

// From a link at Tovrika.app/<from>: into Tovrika.app/a/b/l, a link back to Tovrika.app, three
// times, then up nine times, which on paper stays inside and on disk climbs to "/", then `rest`.
QByteArray chainTo(const QByteArray& upToTop, const QByteArray& rest) {
    return upToTop + "a/b/l/a/b/l/a/b/l/../../../../../../../../../" + rest;
}
const QList<Entry> kChainLinks = {{"Tovrika.app/a/", '5', {}, {}, 0755},
                                  {"Tovrika.app/a/b/", '5', {}, {}, 0755},
                                  {"Tovrika.app/a/b/l", '2', {}, "../..", 0777}};

// The entries of a bundle `depth` folders deep, named through pax headers.
QList<Entry> deepEntries(int depth) {
    QList<Entry> out = {{"Tovrika.app/", '5', {}, {}, 0755}};
    QByteArray path = "Tovrika.app/";
    for (int i = 0; i < depth; ++i) {
        path += "d/";
        out.append(pax("path", path));
        out.append({"placeholder", '5', {}, {}, 0755});
    }
    return out;
}

// A link target of `length` bytes, from Contents/Resources to the Info.plist: "./" pieces and the way.
QByteArray targetOfLength(qsizetype length) {
    const QByteArray way = "../Info.plist";
    const qsizetype dots = (length - way.size()) / 2;
    return QByteArray("./").repeated(dots) + QByteArray((length - way.size()) % 2, '/') + way;
}

// A GNU header that gives the next entry's link target.
Entry gnuLongLink(const QByteArray& target) {
    return {"././@LongLink", 'K', target + '\0'};
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList listing(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next() + ":" + QString::number(QFileInfo(it.filePath()).size()));
    out.sort();
    return out;
}

} // namespace

class UpdateInstallTest : public test::UpdatesFixture {
protected:
    void SetUp() override {
        UpdatesFixture::SetUp();
        ASSERT_FALSE(fakeExecutable().isEmpty());
        world.processes = processes;
        platform::install<platform::Processes>(processes);
        makeUpdates();
        bundle = root.path() + "/Tovrika.app";
        // The running version, laid out by unpacking the same kind of archive.
        const QString archive = root.path() + "/old.tar.gz";
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gzip(tarOf(bundleEntries("1.4", "confirm"))));
        f.close();
        QString why;
        ASSERT_TRUE(BundleInstaller::unpack(archive, root.path(), "Tovrika.app", &why)) << qPrintable(why);
        QFile::remove(archive);
        world.bundle->set(bundle, QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"},
                                              {"CFBundleShortVersionString", "1.4"}});
    }

    // Serves version 2.0 as `pkg` and lets the user take it.
    void installThroughTheManager(const QByteArray& pkg) {
        serveFeed(feed("2.0", pkg));
        servePackage(pkg);
        prompts->downloadAnswers = {Choice::accept};
        const auto starts = watcherStarts().size();
        updates->checkNow();
        ASSERT_TRUE(
            pumpUntil([&] { return watcherStarts().size() > starts || !prompts->alerts.isEmpty(); }, 30000));
    }
    QStringList watcherStarts() const {
        QStringList out;
        for (const auto& c : processes->commands())
            if (c.arguments.value(0) == BundleInstaller::watchFlag)
                out.append(c.program + " " + c.arguments.join(' '));
        return out;
    }
    // Waits on the folder's change notices (generous deadline) until `done` holds.
    bool waitInRoot(const std::function<bool()>& done, int ms = 60000) {
        QFileSystemWatcher watcher({root.path()});
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
            if (done()) loop.quit();
        });
        if (done()) return true;
        deadline.start(ms);
        loop.exec();
        return done();
    }
    QString installedVersion() const {
        return QString::fromUtf8(readAll(bundle + "/Contents/Resources/behaviour")).section(' ', 1);
    }
    bool exists(const QString& name) const { return QFileInfo::exists(root.path() + "/" + name); }
    bool stagingExists() const {
        return !QDir(root.path()).entryList({"Tovrika.app.new-*"}, QDir::Dirs | QDir::Hidden).isEmpty();
    }
    QStringList siblings() const {
        return QDir(root.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir root;
    QString bundle;
    std::shared_ptr<RealDetached> processes = std::make_shared<RealDetached>();
};

TEST_F(UpdateInstallTest, ConfirmedVersionReplacesTheBundleAndTheOldOneGoes) {
    const QByteArray pkg = gzip(tarOf(bundleEntries("2.0", "confirm")));
    installThroughTheManager(pkg);
    ASSERT_TRUE(prompts->alerts.isEmpty()) << qPrintable(prompts->alerts.value(0).text);
    ASSERT_EQ(watcherStarts().size(), 1);
    EXPECT_EQ(watcherStarts()[0], bundle + ".old/Contents/MacOS/Tovrika --update-watch " + bundle + " 60 0")
        << "the kept old version watches, with the default deadline";
    EXPECT_EQ(prompts->installingCalls, 1);
    ASSERT_TRUE(waitInRoot([&] { return exists("started-2.0") && !exists("Tovrika.app.old"); }));
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_TRUE(QFileInfo(bundle + "/Contents/MacOS/Tovrika").isExecutable());
    EXPECT_EQ(QFileInfo(bundle + "/Contents/Resources/info-link").symLinkTarget(),
              QFileInfo(bundle + "/Contents/Info.plist").absoluteFilePath());
    EXPECT_EQ(readAll(bundle + "/Contents/Frameworks/Q.framework/Headers/q.h"), "header");
    EXPECT_FALSE(exists("started-1.4")) << "the old version is not started again";
    EXPECT_EQ(siblings(), (QStringList{"Tovrika.app", "started-2.0"})) << "no staging folder is left";
    EXPECT_FALSE(QFileInfo::exists(UpdateManager::packagePath()));
    EXPECT_FALSE(world.application->terminated);
    scheduler().advance(2.0);
    EXPECT_TRUE(world.application->terminated) << "the old process quits";
}

// A new version that exits early, or stays silent past the deadline, is replaced by the old one,
// which is started again.
TEST_F(UpdateInstallTest, NewVersionThatDoesNotConfirmIsRolledBack) {
    for (const QByteArray& behaviour : {QByteArray("fail"), QByteArray("hang")}) {
        SCOPED_TRACE(behaviour.constData());
        for (const QString& name : siblings())
            if (name.startsWith("started-")) QFile::remove(root.path() + "/" + name);
        world.defaults->set(UpdateManager::confirmTimeoutKey, 3);
        installThroughTheManager(gzip(tarOf(bundleEntries("2.0", behaviour))));
        ASSERT_TRUE(prompts->alerts.isEmpty()) << qPrintable(prompts->alerts.value(0).text);
        EXPECT_TRUE(watcherStarts().last().endsWith(" 3 0"));
        ASSERT_TRUE(waitInRoot([&] { return exists("started-1.4") && !exists("Tovrika.app.old"); }));
        EXPECT_TRUE(exists("started-2.0")) << "the new version did run";
        EXPECT_EQ(installedVersion(), "1.4");
        EXPECT_EQ(siblings(), (QStringList{"Tovrika.app", "started-1.4", "started-2.0"}));
    }
}

// Archives that would write outside the bundle, or are not the promised version, change nothing.
TEST_F(UpdateInstallTest, HostileOrWrongArchivesAreRefusedWithNothingChanged) {
    const auto good = bundleEntries("2.0", "confirm");
    struct Case {
        const char* name;
        QList<Entry> extra;
        QString version = "2.0";
        QByteArray drop = {}; // an entry of the good bundle left out
    };
    const QList<Case> cases = {
        {"dot-dot path", {{"Tovrika.app/../evil", '0', "x"}}},
        {"dot-dot at the start", {{"../evil", '0', "x"}}},
        {"absolute path", {{"/tmp/tovrika-evil", '0', "x"}}},
        {"absolute link", {{"Tovrika.app/Contents/out", '2', {}, "/etc"}}},
        {"link up and out", {{"Tovrika.app/Contents/out", '2', {}, "../../.."}}},
        {"file through a link", {{"Tovrika.app/up", '2', {}, "Contents"}, {"Tovrika.app/up/x", '0', "x"}}},
        {"hard link", {{"Tovrika.app/Contents/hard", '1', {}, "Tovrika.app/Contents/Info.plist"}}},
        {"device file", {{"Tovrika.app/Contents/dev", '3'}}},
        {"fifo", {{"Tovrika.app/Contents/fifo", '6'}}},
        {"another top folder", {{"Other.app/x", '0', "x"}}},
        {"another version", {}, "2.1"},
        {"link chain out to /etc",
         kChainLinks +
             QList<Entry>{{"Tovrika.app/Contents/Resources/out", '2', {}, chainTo("../../", "etc")}}},
        {"Info.plist chained to /dev/zero",
         kChainLinks + QList<Entry>{{"Tovrika.app/Contents/Info.plist", '2', {}, chainTo("../", "dev/zero")}},
         "2.0", "Tovrika.app/Contents/Info.plist"},
        {"link into a link that leaves", kChainLinks + QList<Entry>{{"Tovrika.app/top", '2', {}, "a/b/l"},
                                                                    {"Tovrika.app/up", '2', {}, "top/.."}}},
        {"links in a loop",
         {{"Tovrika.app/Contents/one", '2', {}, "two"}, {"Tovrika.app/Contents/two", '2', {}, "one"}}},
        {"link through a file", {{"Tovrika.app/Contents/x", '2', {}, "Info.plist/../.."}}},
        {"NUL in a pax linkpath",
         {pax("linkpath", QByteArray("../../..\0/x", 11)),
          {"Tovrika.app/Contents/Resources/n", '2', {}, "n"}}},
        {"NUL in a pax path",
         {pax("path", QByteArray("Tovrika.app/Contents/Resources/x\0junk", 37)), {"placeholder", '0', "x"}}},
        {"folders deeper than any bundle", deepEntries(40).mid(1)},
        {"an Info.plist too large to read whole",
         {{"Tovrika.app/Contents/Info.plist", '0', infoPlist("2.0") + QByteArray(2 << 20, ' ')}},
         "2.0",
         "Tovrika.app/Contents/Info.plist"},
        {"a link where a folder is",
         {{"Tovrika.app/Contents/Resources/dir/", '5', {}, {}, 0755},
          {"Tovrika.app/Contents/Resources/dir", '2', {}, "../MacOS"}}},
    };
    const QStringList before = listing(root.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = QDir(UpdateManager::packageFolder()).filePath("case.tar.gz");
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QList<Entry> entries;
        for (const Entry& e : good)
            if (e.name != c.drop) entries.append(e);
        f.write(gzip(tarOf(entries + c.extra)));
        f.close();
        QString why;
        EXPECT_FALSE(BundleInstaller::prepare(archive, bundle, c.version, &why).has_value());
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(listing(root.path()), before);
    }
    EXPECT_FALSE(QFileInfo::exists("/tmp/tovrika-evil"));

    // Through the manager: the user is told, the package is deleted, nothing runs or quits.
    installThroughTheManager(gzip(tarOf(good + QList<Entry>{{"Tovrika.app/../evil", '0', "x"}})));
    ASSERT_EQ(prompts->alerts.size(), 1);
    EXPECT_EQ(prompts->alerts[0].title, "Update failed");
    EXPECT_EQ(prompts->alerts[0].text, kDamaged);
    EXPECT_TRUE(watcherStarts().isEmpty());
    EXPECT_EQ(listing(root.path()), before);
    EXPECT_FALSE(QFileInfo::exists(UpdateManager::packagePath()));
    scheduler().advance(5);
    EXPECT_FALSE(world.application->terminated);
}

// Unpacking takes time linear in the archive: 2000 nested folders (some 70 KB packed) are refused
// at once, where every entry rechecking the path's every prefix took minutes.
TEST_F(UpdateInstallTest, DeepArchiveIsRefusedQuickly) {
    const QString archive = QDir(UpdateManager::packageFolder()).filePath("deep.tar.gz");
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(gzip(tarOf(deepEntries(2000))));
    f.close();
    const QStringList before = listing(root.path());
    QElapsedTimer clock;
    clock.start();
    QString why;
    EXPECT_FALSE(BundleInstaller::prepare(archive, bundle, "2.0", &why).has_value());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(why.contains("deep")) << qPrintable(why);
    EXPECT_EQ(listing(root.path()), before);
}

// The system makes no link to a target of its path limit or more, so the reader keeps none: 2000
// links of 1 MB each (a 2 MB archive) are refused at the first, where keeping them took gigabytes
// and minutes.
TEST_F(UpdateInstallTest, HugeLinkTargetsAreRefusedBeforeTheyAreKept) {
    const QString archive = QDir(UpdateManager::packageFolder()).filePath("long-links.tar.gz");
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(gzip(tarEntries(bundleEntries("2.0", "confirm"))));
    // One gzip member per entry (readers go on through them), so 2 GB pack without deflating 2 GB.
    const QByteArray longTarget = gzip(tarEntries({pax("linkpath", targetOfLength(1000000))}));
    for (int i = 0; i < 2000; ++i) {
        f.write(longTarget);
        f.write(gzip(
            tarEntries({{"Tovrika.app/Contents/Resources/l" + QByteArray::number(i), '2', {}, "x", 0777}})));
    }
    f.write(gzip(QByteArray(1024, '\0')));
    f.close();
    EXPECT_LT(QFileInfo(archive).size(), 4 << 20);
    const QStringList before = listing(root.path());
    QElapsedTimer clock;
    clock.start();
    QString why;
    EXPECT_FALSE(BundleInstaller::prepare(archive, bundle, "2.0", &why).has_value());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(why.contains("path limit")) << qPrintable(why.left(200));
    EXPECT_EQ(listing(root.path()), before);
}

// Names and link targets up to the system's path limit are taken; one byte more is refused as it
// is read, whichever header gives it.
TEST_F(UpdateInstallTest, NamesAndLinkTargetsAreBoundByThePathLimit) {
    const QByteArray link = "Tovrika.app/Contents/Resources/long";
    struct Case {
        const char* name;
        QList<Entry> entries;
        bool taken;
    };
    const QList<Case> cases = {
        {"pax target at the limit",
         {pax("linkpath", targetOfLength(PATH_MAX - 1)), {link, '2', {}, "x", 0777}},
         true},
        {"pax target over it",
         {pax("linkpath", targetOfLength(PATH_MAX)), {link, '2', {}, "x", 0777}},
         false},
        {"GNU target at the limit",
         {gnuLongLink(targetOfLength(PATH_MAX - 1)), {link, '2', {}, "x", 0777}},
         true},
        {"GNU target over it", {gnuLongLink(targetOfLength(PATH_MAX)), {link, '2', {}, "x", 0777}}, false},
        {"pax name over it",
         {pax("path", "Tovrika.app/Contents/Resources/" + QByteArray(PATH_MAX, 'n')),
          {"placeholder", '0', "x"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir target;
        QString why;
        const bool taken = unpackInto(target, tarOf(bundleEntries("2.0", "confirm") + c.entries), &why);
        EXPECT_EQ(taken, c.taken) << qPrintable(why);
        if (taken) {
            EXPECT_EQ(readAll(target.filePath("out/" + link)), infoPlist("2.0")) << "the system follows it";
        } else {
            EXPECT_TRUE(why.contains("path limit")) << qPrintable(why.left(200));
        }
    }
}

// Opening a link follows at most 40 links, the link itself included: a chain of 40 is kept and
// opens, one of 41 is refused, and so is a chain that comes back to its start, each saying so.
TEST_F(UpdateInstallTest, LinkChainsEndAtTheSystemsLimit) {
    const int limit = BundleInstaller::maxLinkHops;
    for (const auto& [length, round] : {std::pair{limit, false}, {limit + 1, false}, {3, true}}) {
        SCOPED_TRACE(length);
        QList<Entry> chain;
        for (int i = 1; i <= length; ++i) {
            const QByteArray last = round ? QByteArray("c1") : QByteArray("../Info.plist");
            const QByteArray next = i == length ? last : "c" + QByteArray::number(i + 1);
            chain.append({"Tovrika.app/Contents/Resources/c" + QByteArray::number(i), '2', {}, next, 0777});
        }
        QTemporaryDir target;
        QString why;
        const bool taken = unpackInto(target, tarOf(bundleEntries("2.0", "confirm") + chain), &why);
        EXPECT_EQ(taken, length <= limit && !round) << qPrintable(why);
        if (taken) {
            EXPECT_EQ(readAll(target.filePath("out/Tovrika.app/Contents/Resources/c1")), infoPlist("2.0"));
        } else {
            EXPECT_TRUE(why.contains("goes round or through more than 40 links")) << qPrintable(why);
        }
    }
}

// Writes each entry as a gzip member of its own (readers go on through them), so a large archive
// is written without deflating it whole.
void writeMembers(QFile& f, const QList<Entry>& entries) {
    for (const Entry& e : entries)
        f.write(gzip(tarEntries({e})));
}

// Following a link costs each piece of its target once, however deep the link lies: 10,000 links
// 31 folders deep (3,600-byte paths), each into a folder and back 790 times ("x/../") to a file,
// took minutes where every piece looked the whole path up again, on disk and in the links.
TEST_F(UpdateInstallTest, LinksDeepInTheTreeResolveInTimeLinearInTheArchive) {
    QTemporaryDir target;
    const QString archive = target.filePath("deep-links.tar.gz");
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray folder = "Tovrika.app";
    QList<Entry> tree = {{"Tovrika.app/", '5', {}, {}, 0755}};
    for (int k = 0; k < 30; ++k) {
        folder += '/' + QByteArray::number(k + 10).repeated(60);
        tree += {pax("path", folder + '/'), {"placeholder", '5', {}, {}, 0755}};
    }
    tree += {pax("path", folder + "/x/"), {"placeholder", '5', {}, {}, 0755}};
    tree += {pax("path", folder + "/file"), {"placeholder", '0', "linked"}};
    writeMembers(f, tree);
    const QByteArray way = QByteArray("x/../").repeated(790) + "file";
    const int links = 10000;
    for (int i = 0; i < links; ++i)
        writeMembers(f, {paxOf({{"path", folder + "/l" + QByteArray::number(i)}, {"linkpath", way}}),
                         {"placeholder", '2', {}, "x", 0777}});
    f.write(gzip(QByteArray(1024, '\0')));
    f.close();
    ASSERT_TRUE(QDir(target.path()).mkdir("out"));
    QElapsedTimer clock;
    clock.start();
    QString why;
    EXPECT_TRUE(BundleInstaller::unpack(archive, target.filePath("out"), "Tovrika.app", &why))
        << qPrintable(why);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(readAll(target.filePath("out/" + folder + "/l" + QByteArray::number(links - 1))), "linked");
}

// Link targets are kept until the links are made: 17,600 links of 4 KB in chains of 40 (as 99,000
// of them in a 3 MB archive, which took 835 MB) are refused once their targets pass the bound.
TEST_F(UpdateInstallTest, LinkTargetsAreBoundInAll) {
    QTemporaryDir target;
    const QString archive = target.filePath("long-chains.tar.gz");
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    writeMembers(f, bundleEntries("2.0", "confirm"));
    const int chains = 440, length = 40;
    for (int c = 0; c < chains; ++c) {
        for (int i = 0; i < length; ++i) {
            const QByteArray name = "c" + QByteArray::number(c) + "_";
            const QByteArray next = i + 1 < length ? name + QByteArray::number(i + 1) : "../Info.plist";
            const QByteArray padding = QByteArray("./").repeated((4000 - next.size()) / 2);
            writeMembers(
                f, {pax("linkpath", padding + next),
                    {"Tovrika.app/Contents/Resources/" + name + QByteArray::number(i), '2', {}, "x", 0777}});
        }
    }
    f.write(gzip(QByteArray(1024, '\0')));
    f.close();
    EXPECT_LT(QFileInfo(archive).size(), 4 << 20);
    ASSERT_GT(qint64(chains) * length * 4000, BundleInstaller::maxLinkBytes);
    ASSERT_TRUE(QDir(target.path()).mkdir("out"));
    QElapsedTimer clock;
    clock.start();
    QString why;
    EXPECT_FALSE(BundleInstaller::unpack(archive, target.filePath("out"), "Tovrika.app", &why));
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(why.contains("link targets longer than")) << qPrintable(why.left(200));
}

// A pax "size" record gives the entry's length in place of the header's, as other readers take it:
// the bytes it covers are the file's, never entries of their own. A size past the bounds, or no
// number, refuses the archive before anything is read for it.
TEST_F(UpdateInstallTest, PaxSizeRecordsGiveTheEntrysLength) {
    const QByteArray hidden = tarEntries({{"Tovrika.app/Contents/smuggled", '0', "x"}});
    ASSERT_EQ(hidden.size(), 1024);
    const QByteArray data = "Tovrika.app/Contents/Resources/data";
    struct Case {
        const char* name;
        QByteArray size;
        const char* refusal; // empty when taken
    };
    const Case cases[] = {
        {"the record's size", "1024", ""},
        {"a size past the bounds", "99999999999999999", "too large"},
        {"a size past any number", "999999999999999999999999", "too large"},
        {"no number", "10x24", "damaged"},
        {"a negative size", "-1024", "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir target;
        // The header says the file is empty; the record covers the next 1,024 bytes.
        QString why;
        const bool taken = unpackInto(target,
                                      tarEntries(bundleEntries("2.0", "confirm") +
                                                 QList<Entry>{paxOf({{"size", c.size}}), {data, '0', {}}}) +
                                          hidden + QByteArray(1024, '\0'),
                                      &why);
        EXPECT_EQ(taken, !*c.refusal) << qPrintable(why);
        EXPECT_FALSE(QFileInfo::exists(target.filePath("out/Tovrika.app/Contents/smuggled")));
        if (taken) {
            EXPECT_EQ(readAll(target.filePath("out/" + data)), hidden);
        } else {
            EXPECT_TRUE(why.contains(c.refusal)) << qPrintable(why);
        }
    }
}

// A large archive: the main thread keeps turning while it unpacks, and nothing has started yet.
TEST_F(UpdateInstallTest, TheArchiveUnpacksWhileTheMainThreadTurns) {
    QList<Entry> entries = bundleEntries("2.0", "confirm");
    entries.append({"Tovrika.app/Contents/Resources/large", '0', QByteArray(qsizetype(96) << 20, 'z')});
    const QByteArray pkg = gzip(tarOf(entries));
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    prompts->downloadAnswers = {Choice::accept};
    updates->checkNow();
    bool sawUnpacking = false;
    ASSERT_TRUE(pumpUntil([&] {
        if (prompts->installingCalls == 1 && watcherStarts().isEmpty() && stagingExists())
            sawUnpacking = true;
        return !watcherStarts().isEmpty() || !prompts->alerts.isEmpty();
    }));
    EXPECT_TRUE(sawUnpacking);
    ASSERT_TRUE(prompts->alerts.isEmpty()) << qPrintable(prompts->alerts.value(0).text);
    ASSERT_TRUE(waitInRoot([&] { return exists("started-2.0") && !exists("Tovrika.app.old"); }));
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_EQ(siblings(), (QStringList{"Tovrika.app", "started-2.0"}));
}

// Quitting while an archive unpacks stops the unpacking and removes what it wrote.
TEST_F(UpdateInstallTest, QuittingDuringTheUnpackLeavesNoStagingFolder) {
    QList<Entry> entries = bundleEntries("2.0", "confirm");
    entries.append({"Tovrika.app/Contents/Resources/large", '0', QByteArray(qsizetype(96) << 20, 'z')});
    const QByteArray pkg = gzip(tarOf(entries));
    serveFeed(feed("2.0", pkg));
    servePackage(pkg);
    prompts->downloadAnswers = {Choice::accept};
    updates->checkNow();
    ASSERT_TRUE(pumpUntil([&] { return stagingExists() || !watcherStarts().isEmpty(); }));
    updates.reset();
    scheduler().runPending();
    EXPECT_EQ(siblings(), QStringList{"Tovrika.app"});
    EXPECT_EQ(installedVersion(), "1.4");
    EXPECT_TRUE(watcherStarts().isEmpty());
}
