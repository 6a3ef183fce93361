// Owner-only stores whatever the umask, the tightening of what older versions left open, and which
// download addresses are let through.
#include "platform/Paths.h"
#include "platform/SecureAddress.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/FileDefaults.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrika::test {
namespace {

using platform::Paths;

int modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

void makeFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The widest umask there is, so nothing below depends on it for the narrow modes.
class PrivateStoresTest : public ::testing::Test {
protected:
    void SetUp() override { oldMask = ::umask(0); }
    void TearDown() override { ::umask(oldMask); }
    QString root() const { return dir.path(); }
    mode_t oldMask = 0;
    QTemporaryDir dir;
};

TEST_F(PrivateStoresTest, NewFoldersAndFilesAreOwnerOnly) {
    const QString folder = root() + "/a/b/store";
    EXPECT_EQ(Paths::ensurePrivate(folder), folder);
    for (const QString& made : {root() + "/a", root() + "/a/b", folder})
        EXPECT_EQ(modeOf(made), 0700) << made.toStdString();
    EXPECT_EQ(modeOf(root()), 0700) << "a folder that was there already is left alone";

    ASSERT_TRUE(Paths::writePrivate(folder + "/index.json", "[1]"));
    EXPECT_EQ(modeOf(folder + "/index.json"), 0600);
    QFile f(folder + "/rec.pcm");
    ASSERT_TRUE(Paths::openPrivate(f, QIODevice::WriteOnly | QIODevice::NewOnly));
    f.write("abc");
    f.close();
    EXPECT_EQ(modeOf(folder + "/rec.pcm"), 0600);
    QFile again(folder + "/rec.pcm");
    EXPECT_FALSE(Paths::openPrivate(again, QIODevice::WriteOnly | QIODevice::NewOnly)) << "NewOnly is kept";
    EXPECT_EQ(errno, EEXIST);
}

TEST_F(PrivateStoresTest, ExistingOpenFilesAndFoldersAreTightenedOnUse) {
    const QString folder = root() + "/old";
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    makeFile(folder + "/index.json", "old", 0644);
    makeFile(folder + "/log.txt", "1\n", 0666);

    EXPECT_EQ(Paths::ensurePrivate(folder), folder);
    EXPECT_EQ(modeOf(folder), 0700);
    ASSERT_TRUE(Paths::writePrivate(folder + "/index.json", "new"));
    EXPECT_EQ(modeOf(folder + "/index.json"), 0600) << "a replaced file does not keep the old mode";
    QFile f(folder + "/log.txt");
    ASSERT_TRUE(Paths::openPrivate(f, QIODevice::WriteOnly | QIODevice::Append));
    f.write("2\n");
    f.close();
    EXPECT_EQ(modeOf(folder + "/log.txt"), 0600);
    QFile read(folder + "/log.txt");
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "1\n2\n") << "append keeps what was there";
}

TEST_F(PrivateStoresTest, FoldersThatAreNotTheUsersOwnAreRefused) {
    // A link planted in a shared folder, and a folder another account made.
    const QString target = root() + "/elsewhere";
    QDir().mkpath(target);
    ::chmod(QFile::encodeName(target).constData(), 0755);
    ASSERT_TRUE(QFile::link(target, root() + "/planted"));
    EXPECT_EQ(Paths::ensurePrivate(root() + "/planted"), QString());
    EXPECT_EQ(modeOf(target), 0755);
    makeFile(target + "/secret", "x", 0644);
    ASSERT_TRUE(QFile::link(target + "/secret", root() + "/link.json"));
    QFile f(root() + "/link.json");
    EXPECT_FALSE(Paths::openPrivate(f, QIODevice::WriteOnly)) << "a link is not written through";
    EXPECT_EQ(modeOf(target + "/secret"), 0644);

    const QString foreign = root() + "/foreign";
    QDir().mkpath(foreign);
    ::chmod(QFile::encodeName(foreign).constData(), 0777);
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another account needs root";
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    EXPECT_EQ(Paths::ensurePrivate(foreign), QString());
    EXPECT_EQ(modeOf(foreign), 0777);
}

TEST_F(PrivateStoresTest, TighteningTakesTheWholeTreeButNoLinkTargets) {
    const QString store = root() + "/Clipboard";
    QDir().mkpath(store + "/sub");
    ::chmod(QFile::encodeName(store).constData(), 0755);
    ::chmod(QFile::encodeName(store + "/sub").constData(), 0775);
    makeFile(store + "/index.json", "[]", 0644);
    makeFile(store + "/A.png", "png", 0664);
    makeFile(store + "/sub/deep.txt", "d", 0640);
    makeFile(store + "/ok.txt", "k", 0600);
    makeFile(root() + "/outside.txt", "o", 0644);
    ASSERT_TRUE(QFile::link(root() + "/outside.txt", store + "/link.txt"));
    QDir().mkpath(root() + "/outsideDir");
    ::chmod(QFile::encodeName(root() + "/outsideDir").constData(), 0755);
    makeFile(root() + "/outsideDir/f", "f", 0644);
    ASSERT_TRUE(QFile::link(root() + "/outsideDir", store + "/linkdir"));

    EXPECT_EQ(Paths::tightenPrivate(store), 5);
    const struct {
        QString path;
        int mode;
    } expected[] = {{store, 0700},
                    {store + "/sub", 0700},
                    {store + "/index.json", 0600},
                    {store + "/A.png", 0600},
                    {store + "/sub/deep.txt", 0600},
                    {store + "/ok.txt", 0600},
                    {root() + "/outside.txt", 0644},
                    {root() + "/outsideDir", 0755},
                    {root() + "/outsideDir/f", 0644}};
    for (const auto& e : expected)
        EXPECT_EQ(modeOf(e.path), e.mode) << e.path.toStdString();
    EXPECT_EQ(Paths::tightenPrivate(store), 0) << "a second pass finds nothing";
    makeFile(root() + "/single.log", "l", 0644);
    EXPECT_EQ(Paths::tightenPrivate(root() + "/single.log"), 1);
    EXPECT_EQ(modeOf(root() + "/single.log"), 0600);
    EXPECT_EQ(Paths::tightenPrivate(root() + "/missing"), 0);
}

TEST_F(PrivateStoresTest, StoresOfUserContentAreListed) {
    const QStringList stores = Paths::privateStores();
    for (const QString& s :
         {Paths::applicationSupport() + "/Clipboard", Paths::preferences(), Paths::recordings()})
        EXPECT_TRUE(stores.contains(s)) << s.toStdString();
}

TEST_F(PrivateStoresTest, PreferencesAreWrittenOwnerOnly) {
    const QString folder = root() + "/Preferences";
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    makeFile(folder + "/com.kolbar.tovrika.plist", "", 0644);
    platform::linux_backend::FileDefaults defaults(folder, "com.kolbar.tovrika");
    defaults.set("calcHistory", QVariantList{QString("2+2")});
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(folder + "/com.kolbar.tovrika.plist"), 0600);
}

TEST(SecureAddressTest, OnlyHttpsOrLoopbackHttpUnderTheTestSwitch) {
    const struct {
        const char* url;
        bool plain;    // allowed without the switch
        bool switched; // allowed with TOVRIKA_TEST_LOOPBACK_HTTP=1
    } cases[] = {
        {"https://huggingface.co", true, true},
        {"HTTPS://example.org/x", true, true},
        {"http://example.org", false, false},
        {"http://127.0.0.1:8080", false, true},
        {"http://127.1.2.3", false, true},
        {"http://[::1]:80/", false, true},
        {"http://localhost:9", false, true},
        {"http://127.0.0.1.evil.test", false, false},
        {"http://10.0.0.1", false, false},
        {"ftp://127.0.0.1", false, false},
        {"file:///etc/passwd", false, false},
        {"https://", false, false},
        {"http://localhost.evil.test", false, false},
    };
    qunsetenv(platform::SecureAddress::loopbackHttpVariable);
    for (const auto& c : cases)
        EXPECT_EQ(platform::SecureAddress::isAllowed(QUrl(c.url)), c.plain) << c.url;
    qputenv(platform::SecureAddress::loopbackHttpVariable, "0");
    EXPECT_FALSE(platform::SecureAddress::isAllowed(QUrl("http://127.0.0.1")));
    qputenv(platform::SecureAddress::loopbackHttpVariable, "1");
    for (const auto& c : cases)
        EXPECT_EQ(platform::SecureAddress::isAllowed(QUrl(c.url)), c.switched) << c.url;
    qunsetenv(platform::SecureAddress::loopbackHttpVariable);
}

class DesktopEntryLimitTest : public SimFixture {};

TEST_F(DesktopEntryLimitTest, AnOversizedEntryIsSkippedWithALogLine) {
    using platform::linux_backend::DesktopEntry;
    QTemporaryDir dir;
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Big\nExec=true\n";
    const struct {
        const char* file;
        qint64 size;
        bool read;
    } cases[] = {{"at-limit.desktop", DesktopEntry::maxBytes, true},
                 {"over-limit.desktop", DesktopEntry::maxBytes + 1, false}};
    for (const auto& c : cases) {
        QFile f(dir.filePath(c.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        f.write(QByteArray(c.size - head.size(), '#'));
        f.close();
        const auto entry = DesktopEntry::read(f.fileName());
        EXPECT_EQ(entry.has_value(), c.read) << c.file;
        if (entry) {
            EXPECT_EQ(entry->name, "Big");
        }
        EXPECT_EQ(log().contains(
                      QString("Tovrika: desktop entry %1 is over 1048576 bytes; skipped").arg(f.fileName())),
                  !c.read)
            << c.file;
    }
}

} // namespace
} // namespace tovrika::test
