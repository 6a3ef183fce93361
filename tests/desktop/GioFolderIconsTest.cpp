// Folder icons in GIO's metadata store, on a private session bus whose gvfsd-metadata keeps them
// under the test's temporary home; every value is read back with the `gio` tool.
#include "platform/linux/GioFolderIcons.h"
#include "desktop/DesktopFolderIcons.h"
#include "platform/Defaults.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace tovrika::test {
namespace {

class GioFolderIconsTest : public SimFixture {
protected:
    // One bus for the whole program: GIO keeps its first session-bus connection.
    static void SetUpTestSuite() {
        daemon = new QProcess;
        daemon->start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!daemon->waitForStarted(60000) || !daemon->waitForReadyRead(60000)) return;
        const QByteArray address = daemon->readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    static void TearDownTestSuite() {
        daemon->terminate();
        daemon->waitForFinished(60000);
        delete daemon;
        daemon = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "no private bus";
        SimFixture::SetUp();
        platform::services().install<platform::FolderIcons>(icons);
        desktop = folderIcons.desktopPath();
        QDir(desktop).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(desktop));
    }
    void TearDown() override {
        folderIcons.stop();
        SimFixture::TearDown();
    }
    // What `gio info` reports for the folder's custom icon; empty when it has none.
    static QString gioInfo(const QString& folder) {
        QProcess gio;
        gio.start("gio", {"info", "-a", "metadata::custom-icon", folder});
        EXPECT_TRUE(gio.waitForFinished(60000));
        EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
        for (const QString& line : QString::fromUtf8(gio.readAllStandardOutput()).split('\n'))
            if (const QString t = line.trimmed(); t.startsWith("metadata::custom-icon:"))
                return t.mid(int(qstrlen("metadata::custom-icon:"))).trimmed();
        return {};
    }
    static inline QProcess* daemon = nullptr;
    std::shared_ptr<platform::linux_backend::GioFolderIcons> icons =
        std::make_shared<platform::linux_backend::GioFolderIcons>();
    QString desktop;
    DesktopFolderIcons folderIcons{world.scheduler.get(), world.defaults.get(), icons.get()};
};

TEST_F(GioFolderIconsTest, SetReadAndClearRoundTripThroughTheMetadataStore) {
    const QString folder = desktop + "/Plain";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime modified = QFileInfo(folder).lastModified();
    EXPECT_EQ(icons->customIcon(folder), std::nullopt);

    QString error;
    ASSERT_TRUE(icons->setCustomIcon(folder, "file:///tmp/some%20icon.png", &error)) << error.toStdString();
    EXPECT_EQ(icons->customIcon(folder), "file:///tmp/some%20icon.png");
    EXPECT_EQ(gioInfo(folder), "file:///tmp/some%20icon.png");
    EXPECT_EQ(QFileInfo(folder).lastModified(), modified) << "the folder itself is not touched";

    EXPECT_TRUE(icons->clearCustomIcon(folder));
    EXPECT_EQ(icons->customIcon(folder), std::nullopt);
    EXPECT_EQ(gioInfo(folder), "");

    EXPECT_FALSE(icons->setCustomIcon(desktop + "/missing/deeper", "file:///tmp/x.png", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(GioFolderIconsTest, DesktopFolderIconsSetTheirTilesAndGiveBackTheUsersIconOnStop) {
    const QString plain = desktop + "/Plain", own = desktop + "/Own";
    for (const QString& f : {plain, own})
        ASSERT_TRUE(QDir().mkpath(f));
    QFile(plain + "/notes.txt").open(QIODevice::WriteOnly);
    QProcess::execute("gio", {"set", own, "metadata::custom-icon", "file:///usr/share/pixmaps/mine.png"});
    ASSERT_EQ(gioInfo(own), "file:///usr/share/pixmaps/mine.png");
    const QDateTime modified = QFileInfo(plain).lastModified();

    folderIcons.start();
    scheduler().runPending();
    const QString tile = gioInfo(plain);
    ASSERT_TRUE(tile.startsWith("file://")) << tile.toStdString();
    const QString tileFile = QUrl(tile).toLocalFile();
    EXPECT_TRUE(tileFile.startsWith(DesktopFolderIcons::iconsFolder()));
    EXPECT_EQ(QImage(tileFile).size(), QSize(512, 512));
    EXPECT_TRUE(gioInfo(own).startsWith("file://" + DesktopFolderIcons::iconsFolder()));
    EXPECT_EQ(QFileInfo(plain).lastModified(), modified);

    folderIcons.stop();
    EXPECT_EQ(gioInfo(plain), "");
    EXPECT_EQ(gioInfo(own), "file:///usr/share/pixmaps/mine.png");
    EXPECT_FALSE(QFile::exists(tileFile));
}

} // namespace
} // namespace tovrika::test
