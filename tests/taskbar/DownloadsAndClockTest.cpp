// The downloads popup (listing, frame and closing rules) and the clock with its calendar popover,
// through the simulated world and recording popups.
#include "RecordingPopups.h"
#include "TaskbarFixture.h"
#include "platform/Paths.h"
#include "support/doubles/RecordingShellActions.h"
#include "taskbar/DownloadsPopup.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

namespace tovrika::test {
namespace {

class PopupFixture : public TaskbarFixture {
protected:
    void SetUp() override {
        TaskbarFixture::SetUp();
        folder = platform::Paths::downloads();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        TaskbarFixture::TearDown();
    }
    RecordingShellActions shell;
    TaskbarParts parts() override {
        TaskbarParts p = TaskbarFixture::parts();
        p.popup = [this](TaskbarComponents&, PopupKind) { return std::make_unique<RecordingPopup>(popups); };
        p.peers.messages = &shell;
        return p;
    }
    void touch(const QString& name) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QRectF downloadsItem() { return *bar().trayButtonScreenRect("shortcut:downloads"); }
    RecordingPopup::Log popups;
    QString folder;
};

using DownloadsTest = PopupFixture;

TEST_F(DownloadsTest, NewestFirstStableAndCappedAtFifteen) {
    const QDateTime t0(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    QList<taskbar::DownloadEntry> entries = {
        {"/d/old", t0.addSecs(-60)},
        {"/d/undated", std::nullopt},
        {"/d/a", t0},
        {"/d/newest", t0.addSecs(60)},
        {"/d/b", t0},
        {"/d/c", t0},
    };
    EXPECT_EQ(taskbar::newestDownloads(entries),
              (QStringList{"/d/newest", "/d/a", "/d/b", "/d/c", "/d/old", "/d/undated"}))
        << "same moment: listing order; unknown date: last";
    QList<taskbar::DownloadEntry> forty;
    for (int i = 0; i < 40; ++i)
        forty.append({QString("/d/%1").arg(i), t0.addSecs(i)});
    const QStringList top = taskbar::newestDownloads(forty);
    ASSERT_EQ(top.size(), 15);
    EXPECT_EQ(top.first(), "/d/39");
    EXPECT_EQ(top.last(), "/d/25");
}

TEST_F(DownloadsTest, TheFolderListingSkipsHiddenFiles) {
    for (int i = 0; i < 40; ++i)
        touch(QString("file%1.txt").arg(i));
    touch(".partial");
    QDir(folder).mkdir("unpacked");
    const auto entries = taskbar::listDownloads(folder);
    EXPECT_EQ(entries.size(), 41);
    for (const auto& e : entries) {
        EXPECT_FALSE(QFileInfo(e.path).fileName().startsWith('.'));
        EXPECT_TRUE(e.added.has_value()) << e.path.toStdString();
    }
    bar().start();
    components().trayArea.clicked("shortcut:downloads");
    ASSERT_EQ(popups.downloads.size(), 1);
    EXPECT_EQ(popups.downloads[0].files.size(), 15);
    EXPECT_EQ(popups.downloads[0].frame.height(), 28 * 15 + 44);
    EXPECT_TRUE(taskbar::listDownloads(folder + "/missing").isEmpty());
}

TEST_F(DownloadsTest, FrameAboveTheBarNearTheItemAndInsideTheScreen) {
    const QRectF screen(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        std::optional<QRectF> item;
        int rows;
        QRectF frame;
    };
    const QList<Case> cases = {
        // Each frame's bottom edge is at 1032, 8 points above the bar.
        {"right edge 20 points right of the item's", QRectF(1000, 1049, 22, 22), 3,
         QRectF(722, 904, 320, 128)},
        {"near the right screen edge", QRectF(1890, 1049, 22, 22), 0, QRectF(1592, 988, 320, 44)},
        {"near the left screen edge", QRectF(10, 1049, 22, 22), 15, QRectF(8, 568, 320, 464)},
        {"no item window", std::nullopt, 1, QRectF(1592, 960, 320, 72)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(taskbar::downloadsPopupFrame(screen, 40, c.item, c.rows), c.frame) << c.what;
    // The bar's height moves it up.
    EXPECT_EQ(taskbar::downloadsPopupFrame(screen, 72, std::nullopt, 0).bottom(), 1000);
    // A screen away from the desktop's origin.
    EXPECT_EQ(taskbar::downloadsPopupFrame(QRectF(1280, 200, 1920, 1080), 40, QRectF(2280, 1249, 22, 22), 3),
              QRectF(2002, 1104, 320, 128));
}

TEST_F(DownloadsTest, ClosingRules) {
    touch("report.pdf");
    bar().start();
    auto& pointer = *world.windowSystem.pointer;
    components().trayArea.clicked("shortcut:downloads");
    ASSERT_TRUE(components().downloads.isOpen());
    const DownloadsPopupModel model = popups.downloads.last();
    EXPECT_EQ(model.files, QStringList{QDir(folder).filePath("report.pdf")});
    EXPECT_EQ(model.frame, taskbar::downloadsPopupFrame(QRectF(0, 0, 1920, 1080), 40, downloadsItem(), 1));
    EXPECT_EQ(model.frame.height(), 72);

    // A press inside the popup and on the downloads item leave it open (the item's own action
    // then toggles it closed, and does not reopen it).
    pointer.press(0, model.frame.center());
    pointer.press(0, downloadsItem().center());
    EXPECT_TRUE(components().downloads.isOpen());
    components().trayArea.clicked("shortcut:downloads");
    EXPECT_FALSE(components().downloads.isOpen());
    EXPECT_EQ(popups.downloads.size(), 1);

    // A press elsewhere, on the bar or in another program, closes it.
    for (const QPointF at : {QPointF(100, 1060), QPointF(900, 380)}) {
        components().trayArea.clicked("shortcut:downloads");
        ASSERT_TRUE(components().downloads.isOpen());
        pointer.press(0, at);
        EXPECT_FALSE(components().downloads.isOpen());
    }
    // Escape closes it and is taken; other keys pass; without a popup Escape passes too.
    components().trayArea.clicked("shortcut:downloads");
    EXPECT_FALSE(components().downloads.keyDown(Qt::Key_A));
    EXPECT_TRUE(components().downloads.keyDown(Qt::Key_Escape));
    EXPECT_FALSE(components().downloads.isOpen());
    EXPECT_FALSE(components().downloads.keyDown(Qt::Key_Escape));

    // A row opens its file, the last row the folder; both close the popup first.
    components().trayArea.clicked("shortcut:downloads");
    components().downloads.rowClicked(model.files.first());
    EXPECT_FALSE(components().downloads.isOpen());
    components().trayArea.clicked("shortcut:downloads");
    components().downloads.openFolder();
    EXPECT_FALSE(components().downloads.isOpen());
    EXPECT_EQ(world.workspace->openedFiles, (QStringList{model.files.first(), folder}));

    // The closed popup no longer listens: a later press changes nothing; teardown closes an open one.
    const int closes = popups.closes;
    pointer.press(0, QPointF(900, 380));
    EXPECT_EQ(popups.closes, closes);
    components().trayArea.clicked("shortcut:downloads");
    bar().teardown(false);
    EXPECT_FALSE(components().downloads.isOpen());
    EXPECT_FALSE(popups.shown);
}

TEST_F(DownloadsTest, EmptyFolderGivesOnlyTheFolderRow) {
    bar().start();
    components().trayArea.clicked("shortcut:downloads");
    ASSERT_EQ(popups.downloads.size(), 1);
    EXPECT_TRUE(popups.downloads[0].files.isEmpty());
    EXPECT_EQ(popups.downloads[0].frame.height(), 44);
}

// ---------------------------------------------------------------- clock

using ClockTest = PopupFixture;

TEST_F(ClockTest, ClockTextFollowsTheLocaleWithTwentyFourHours) {
    scheduler().setCurrentDateTime(QDateTime(QDate(2026, 1, 5), QTime(21, 7), Qt::UTC));
    struct Case {
        const char* locale;
        const char* clock;
        const char* title;
    };
    const QList<Case> cases = {
        {"en_US", "Mon, Jan 5, 21:07", "Monday, January 5, 2026"},
        {"en_GB", "Mon, 5 Jan, 21:07", "Monday, 5 January 2026"},
        {"ru_RU", "пн, 5 янв., 21:07", "понедельник, 5 января 2026\u202fг."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(c.locale));
        bar().start();
        EXPECT_EQ(view.clock, QString::fromUtf8(c.clock));
        components().clock.clockClicked();
        ASSERT_FALSE(popups.calendarTitles.isEmpty());
        EXPECT_EQ(popups.calendarTitles.last(), QString::fromUtf8(c.title));
        bar().teardown(false);
    }
}

TEST_F(ClockTest, ClickingTheClockOpensAndClosesTheCalendar) {
    bar().start();
    components().clock.clockClicked();
    EXPECT_TRUE(components().clock.calendarShown());
    components().clock.clockClicked();
    EXPECT_FALSE(components().clock.calendarShown());
    EXPECT_EQ(popups.closes, 1);
    // The next click opens a new one, with the date of that moment.
    scheduler().advance(86400);
    components().clock.clockClicked();
    EXPECT_TRUE(components().clock.calendarShown());
    ASSERT_EQ(popups.calendarTitles.size(), 2);
    EXPECT_NE(popups.calendarTitles[0], popups.calendarTitles[1]);
    // Closed by a click elsewhere: one click opens it again.
    static_cast<RecordingPopup*>(components().clock.calendarPopover())->dismiss();
    components().clock.clockClicked();
    EXPECT_TRUE(components().clock.calendarShown());
    EXPECT_EQ(popups.calendarTitles.size(), 3);
    // Each link closes it before it acts.
    components().clock.openDateTimeSettings();
    EXPECT_FALSE(components().clock.calendarShown());
    ASSERT_EQ(world.workspace->openedUrls.size(), 1);
    EXPECT_EQ(world.workspace->openedUrls[0].toString(),
              "x-apple.systempreferences:com.apple.Date-Time-Settings.extension");
    components().clock.clockClicked();
    components().clock.openCalculatorApp();
    EXPECT_FALSE(components().clock.calendarShown());
    EXPECT_EQ(world.application->activations, 1);
    // Without a bar there is no clock to click.
    bar().teardown(false);
    components().clock.clockClicked();
    EXPECT_FALSE(components().clock.calendarShown());
}

// "Open Calendar" starts the desktop's calendar program by its desktop entry, and only when one is
// installed.
TEST_F(ClockTest, OpenCalendarStartsTheInstalledCalendarProgram) {
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString entry = applications + "/org.gnome.Calendar.desktop";
    QFile::remove(entry);
    bar().start();
    components().clock.openSystemCalendar();
    EXPECT_TRUE(world.workspace->openedApplications.isEmpty());

    QDir().mkpath(applications);
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nName=Calendar\nExec=true\n");
    f.close();
    components().clock.clockClicked();
    components().clock.openSystemCalendar();
    EXPECT_FALSE(components().clock.calendarShown());
    ASSERT_EQ(world.workspace->openedApplications.size(), 1);
    EXPECT_EQ(world.workspace->openedApplications[0].bundlePath, entry);
    QFile::remove(entry);
}

// A shortcut that finds nothing to open tells the user why, and the log says it once.
TEST_F(ClockTest, ShortcutsThatOpenNothingSayWhy) {
    world.workspace->opensSucceed = false;
    bar().start();
    const struct {
        std::function<void()> click;
        QString message;
        QString logLine;
    } cases[] = {
        {[&] { components().clock.openSystemCalendar(); }, "No calendar program is installed.",
         "Tovrika: no calendar program is installed"},
        {[&] { components().clock.openDateTimeSettings(); },
         "This desktop has no date and time settings the suite knows how to open.",
         "Tovrika: no date and time settings to open"},
        {[&] { components().trayShortcuts.openSystemSettings(); },
         "No settings program of this desktop is installed.",
         "Tovrika: no desktop settings program is installed"},
        {[&] { components().trayShortcuts.openTrashFolder(); },
         "The trash could not be opened: no file manager answered.",
         "Tovrika: the trash could not be opened"},
    };
    for (const auto& c : cases) {
        shell.log->calls.clear();
        c.click();
        c.click();
        EXPECT_EQ(shell.log->calls, QStringList(2, "showMessage(" + c.message + ")"))
            << c.logLine.toStdString();
        EXPECT_EQ(log().lines().count(c.logLine), 1) << c.logLine.toStdString();
    }
    // A shortcut that opened its program says nothing.
    world.workspace->opensSucceed = true;
    shell.log->calls.clear();
    components().trayShortcuts.openTrashFolder();
    EXPECT_TRUE(shell.log->calls.isEmpty());
}

TEST_F(ClockTest, CalendarLayoutForAFittedPicker) {
    const CalendarLayout l = calendarLayout(QSizeF(139, 148));
    EXPECT_NEAR(l.content.width(), 254.4, 1e-9);
    EXPECT_NEAR(l.content.height(), 408.8, 1e-9);
    EXPECT_NEAR(l.title.y(), 370.8, 1e-9);
    EXPECT_NEAR(l.calendar.height(), 236.8, 1e-9);
    EXPECT_EQ(l.calendar.y(), 124);
    EXPECT_EQ(l.separator.y(), 114);
    EXPECT_EQ(l.calendarLink.y(), 78);
    EXPECT_EQ(l.calculatorLink.y(), 46);
    EXPECT_EQ(l.settingsLink.y(), 14);
}

} // namespace
} // namespace tovrika::test
