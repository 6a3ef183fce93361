// The clipboard history on the real X11 clipboard: other programs copy with xclip, the history
// records, and what it puts back is what xclip reads. Runs under Xvfb.
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardPopups.h"
#include "platform/Services.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/sim/SimDefaults.h"
#include "platform/sim/VirtualScheduler.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

using platform::Pasteboard;

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs a program to its end while this process keeps serving its own clipboard.
QByteArray runToEnd(const QString& program, const QStringList& args) {
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    p.start(program, args);
    loop.exec();
    return p.readAllStandardOutput();
}

// A window the test clicks with xdotool: the X server only hands the clipboard to a program whose
// request is newer than the current owner's, and a program learns the time from user input.
class ClickTarget : public QWidget {
public:
    ClickTarget() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
        setGeometry(0, 0, 40, 40);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

void userClick() {
    static ClickTarget* target = new ClickTarget;
    target->show();
    target->raise();
    // The click goes to whatever is under the pointer: the target must be on screen first.
    QElapsedTimer shown;
    shown.start();
    while (!(target->windowHandle() && target->windowHandle()->isExposed()) && shown.elapsed() < 60000)
        spin(10);
    const int before = target->presses;
    runToEnd("xdotool", {"mousemove", "20", "20", "click", "1"});
    QElapsedTimer t;
    t.start();
    while (target->presses == before && t.elapsed() < 60000)
        spin(10);
    ASSERT_GT(target->presses, before) << "the click never arrived";
}

class ClipboardX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        platform::services().clear();
        platform::services().install<platform::Defaults>(std::make_shared<platform::sim::SimDefaults>());
        platform::services().install<platform::Scheduler>(
            std::make_shared<platform::sim::VirtualScheduler>());
        pasteboard = std::make_shared<platform::linux_backend::QtPasteboard>();
        platform::services().install<Pasteboard>(pasteboard);
        history =
            std::make_unique<ClipboardHistory>(platform::service<platform::Scheduler>(),
                                               platform::service<platform::Defaults>(), pasteboard.get());
        history->setStoreFolder(dir.path() + "/store");
        history->start();
    }
    void TearDown() override {
        for (QProcess* p : owners) {
            p->kill();
            p->waitForFinished(60000);
            delete p;
        }
        history.reset();
        platform::services().clear();
    }
    // Another program takes the clipboard and serves `data` as `type` until the test ends.
    // Returns once the clipboard offers `expect` with content other than before.
    void ownerProgram(const QString& program, const QStringList& args, const QByteArray& data,
                      const QString& expect) {
        const QList<Pasteboard::Item> before = pasteboard->items();
        const qint64 countBefore = pasteboard->changeCount();
        auto* p = new QProcess;
        owners.append(p);
        p->start(program, args);
        ASSERT_TRUE(p->waitForStarted(60000));
        if (!data.isNull()) {
            p->write(data);
            p->closeWriteChannel();
        }
        QElapsedTimer t;
        t.start();
        auto arrived = [&] {
            const QList<Pasteboard::Item> now = pasteboard->items();
            return pasteboard->changeCount() != countBefore && now != before && !now.isEmpty() &&
                   now.first().contains(expect);
        };
        while (!arrived() && t.elapsed() < 60000)
            spin(20);
        ASSERT_TRUE(arrived()) << "the clipboard never changed";
        history->poll();
    }
    void xclipCopy(const QString& type, const QByteArray& data) {
        ownerProgram("xclip", {"-quiet", "-selection", "clipboard", "-t", type}, data,
                     type == "UTF8_STRING" ? QString("text/plain") : type);
    }
    QByteArray xclipRead(const QString& type) {
        return runToEnd("xclip", {"-o", "-selection", "clipboard", "-t", type});
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::linux_backend::QtPasteboard> pasteboard;
    std::unique_ptr<ClipboardHistory> history;
    QList<QProcess*> owners;
};

TEST_F(ClipboardX11Test, TextImageAndFilesCopiedElsewhereAreRecorded) {
    xclipCopy("UTF8_STRING", "hello from xclip");
    ASSERT_FALSE(history->entries().isEmpty());
    EXPECT_EQ(history->entries().first(), "hello from xclip");
    EXPECT_EQ(history->richEntries().first().text, "hello from xclip");

    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 230));
    const QString png = dir.path() + "/pic.png";
    ASSERT_TRUE(image.save(png));
    ownerProgram("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png}, {},
                 "image/png");
    ASSERT_EQ(history->richEntries().first().kind, RichEntry::Kind::image);
    EXPECT_EQ(history->richEntries().first().imageSize, QSize(64, 48));
    history->store()->waitForWrites();
    EXPECT_EQ(QImage(history->store()->imagePath(history->richEntries().first().id)).pixel(3, 3),
              qRgb(10, 120, 230));

    xclipCopy("text/uri-list", "file:///tmp/one%20file.txt\r\nfile:///tmp/two.txt\r\n");
    ASSERT_EQ(history->richEntries().first().kind, RichEntry::Kind::file);
    EXPECT_EQ(history->richEntries().first().filePath, "/tmp/one file.txt");
    EXPECT_EQ(history->richEntries().size(), 3);
}

// Nothing polls: another program's copy reaches the history through the clipboard's own change
// announcement, while a mere selection (PRIMARY) is not a copy and records nothing.
TEST_F(ClipboardX11Test, AnotherProgramsCopyIsRecordedWithoutAPoll) {
    auto& scheduler = static_cast<platform::sim::VirtualScheduler&>(platform::service<platform::Scheduler>());
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    auto* owner = new QProcess;
    owners.append(owner);
    owner->start("xclip", {"-quiet", "-selection", "clipboard"});
    ASSERT_TRUE(owner->waitForStarted(60000));
    owner->write("announced");
    owner->closeWriteChannel();
    QElapsedTimer t;
    t.start();
    while (history->entries() != QStringList{"announced"} && t.elapsed() < 60000) {
        spin(20);
        scheduler.runPending();
    }
    EXPECT_EQ(history->entries(), QStringList{"announced"});

    auto* selecting = new QProcess;
    owners.append(selecting);
    selecting->start("xclip", {"-quiet", "-selection", "primary"});
    ASSERT_TRUE(selecting->waitForStarted(60000));
    selecting->write("only selected");
    selecting->closeWriteChannel();
    t.restart();
    while (runToEnd("xclip", {"-o", "-selection", "primary"}) != "only selected" && t.elapsed() < 60000)
        spin(20);
    // A later copy marks the point by which the selection's announcement would have come.
    auto* marker = new QProcess;
    owners.append(marker);
    marker->start("xclip", {"-quiet", "-selection", "clipboard"});
    ASSERT_TRUE(marker->waitForStarted(60000));
    marker->write("marker");
    marker->closeWriteChannel();
    t.restart();
    while ((history->entries().isEmpty() || history->entries().first() != "marker") && t.elapsed() < 60000) {
        spin(20);
        scheduler.runPending();
    }
    EXPECT_EQ(history->entries(), (QStringList{"marker", "announced"}));
}

TEST_F(ClipboardX11Test, ChosenEntriesGoBackOnTheClipboard) {
    xclipCopy("UTF8_STRING", "first");
    xclipCopy("UTF8_STRING", "second");
    ASSERT_EQ(history->richEntries().size(), 2);
    // The tray popup's click.
    userClick();
    history->copyToPasteboard(history->richEntries()[1]);
    EXPECT_EQ(xclipRead("UTF8_STRING"), "first");
    EXPECT_EQ(history->richEntries().first().text, "first");
    const qint64 afterWrite = pasteboard->changeCount();
    history->poll();
    EXPECT_EQ(history->lastChangeCount(), afterWrite);
    EXPECT_EQ(history->entries(), (QStringList{"second", "first"}));

    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(qRgb(200, 0, 50));
    const QString png = dir.path() + "/back.png";
    ASSERT_TRUE(image.save(png));
    ownerProgram("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png}, {},
                 "image/png");
    const RichEntry picture = history->richEntries().first();
    xclipCopy("UTF8_STRING", "later");
    userClick();
    history->copyToPasteboard(picture);
    QImage back;
    ASSERT_TRUE(back.loadFromData(xclipRead("image/png")));
    EXPECT_EQ(back.size(), QSize(30, 20));
    EXPECT_EQ(back.pixel(2, 2), qRgb(200, 0, 50));
}

TEST_F(ClipboardX11Test, MenuPickPutsTheTextBack) {
    ClipboardHistory menuHistory(platform::service<platform::Scheduler>(),
                                 platform::service<platform::Defaults>(), pasteboard.get());
    menuHistory.setStoreFolder(dir.path() + "/menu");
    menuHistory.start();
    menuHistory.clearHistory();
    userClick();
    pasteboard->setString("menu one");
    menuHistory.poll();
    xclipCopy("UTF8_STRING", "menu two");
    menuHistory.poll();
    ASSERT_EQ(menuHistory.entries(), (QStringList{"menu two", "menu one"}));
    userClick();
    ClipboardMenu(menuHistory, platform::service<platform::Scheduler>(),
                  platform::services().find<platform::Workspace>(),
                  platform::services().find<platform::EventTaps>())
        .itemPicked("menu one");
    EXPECT_EQ(xclipRead("UTF8_STRING"), "menu one");
}

TEST_F(ClipboardX11Test, ConcealedCopyFromAPasswordManagerIsNotStored) {
    xclipCopy("UTF8_STRING", "visible");
    // This test program, started again, acts as a password manager.
    ownerProgram(QCoreApplication::applicationFilePath(), {"--copy-secret", "s3cret-token"}, {},
                 "text/plain");
    EXPECT_EQ(pasteboard->string(), QString("s3cret-token")); // it did reach the clipboard
    EXPECT_EQ(history->entries(), QStringList{"visible"});
    ASSERT_EQ(history->richEntries().size(), 1);
    history->store()->waitForWrites();
    QFile index(dir.path() + "/store/index.json");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_FALSE(index.readAll().contains("s3cret"));
}

} // namespace
} // namespace tovrika::test

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--copy-secret") {
        QApplication app(argc, argv);
        auto* data = new QMimeData;
        data->setText(QString::fromUtf8(argv[2]));
        data->setData("x-kde-passwordManagerHint", "secret");
        QApplication::clipboard()->setMimeData(data);
        QTimer::singleShot(15000, &app, &QApplication::quit);
        return app.exec();
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "needs an X display\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8().constData(), 1);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    return RUN_ALL_TESTS();
}
