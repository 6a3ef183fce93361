// The bar's widgets, offscreen: the dock request, buttons for the row, badge pills, hover colours,
// tooltips found by position, clicks reaching the workspace.
#include "BarViewFixture.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/view/TaskbarBar.h"

#include <QApplication>
#include <functional>

namespace tovrika::test {
namespace {

class TaskbarBarViewTest : public BarViewFixture {
protected:
    void launch(qint64 pid, const QString& name) {
        platform::RunningApplication a;
        a.pid = pid;
        a.name = name;
        a.bundlePath = "/Apps/" + name + ".app";
        a.desktopEntryPath = "/usr/share/applications/" + name + ".desktop";
        world.workspace->launch(a);
    }
    QPointF globalCentre(QWidget* w) { return QPointF(w->mapToGlobal(w->rect().center())); }
};

TEST_F(TaskbarBarViewTest, TheBarIsADockAlongTheBottomWithAButtonPerApplication) {
    launch(1, "Mail");
    launch(2, "Notes");
    panel().start();
    TaskbarBar* b = bar();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->geometry(), QRect(0, 1040, 1920, 40));
    ASSERT_EQ(world.windowSystem.docks->docks.size(), 1);
    EXPECT_EQ(world.windowSystem.docks->docks[0].edge, platform::DockWindows::Edge::bottom);
    EXPECT_EQ(world.windowSystem.docks->docks[0].strip, QRect(0, 1040, 1920, 40));
    ASSERT_EQ(b->rowWidgets().size(), 2);
    auto* mail = qobject_cast<TaskbarIconButton*>(b->rowWidgets()[0]);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->size(), QSize(32, 38));
    EXPECT_EQ(mail->tip, "Mail");
    EXPECT_EQ(b->trayButtons().size(), 12);
    EXPECT_FALSE(b->findChild<QLabel*>("taskbarClock")->text().isEmpty());

    // A click activates the application.
    mail->click();
    EXPECT_TRUE(world.workspace->find(1)->active);
    // The rebuild after the activation shows it active, with its wide indicator and tinted base.
    auto* again = qobject_cast<TaskbarIconButton*>(bar()->rowWidgets()[0]);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->active);
    EXPECT_TRUE(again->baseBackgroundColor.has_value());

    panel().teardown(false);
    EXPECT_FALSE(bar());
}

// Brought back by the pointer over a full-screen window, the bar's own window asks to stand above it.
TEST_F(TaskbarBarViewTest, TheBarBroughtBackOverAFullScreenWindowStandsAboveIt) {
    launch(500, "Player");
    world.workspace->activate(500);
    const auto film = world.windowSystem.windows->open(500, "Player", "Film", QRectF(0, 0, 1920, 1080));
    world.windowSystem.windows->find(film)->element.fullScreen = true;
    auto& pointer = *world.windowSystem.pointer;
    auto pointTo = [&](const QPointF& at) {
        pointer.position = at;
        pointer.move(at);
        world.scheduler->advance(0.25);
    };
    pointer.position = QPointF(900, 500);
    panel().start();
    world.scheduler->advance(1);
    ASSERT_FALSE(bar());
    pointTo(QPointF(900, 1079));
    TaskbarBar* b = bar();
    ASSERT_TRUE(b);
    const auto& stacked = world.windowSystem.docks->stackedAbove;
    EXPECT_EQ(stacked.value(b->winId()), film);
    const quint64 barWindow = b->winId();
    pointTo(QPointF(900, 500));
    EXPECT_FALSE(bar());
    EXPECT_FALSE(stacked.contains(barWindow)) << "a hidden bar stands above nothing";
}

TEST_F(TaskbarBarViewTest, BadgePillIsRedAtTheTopRightCorner) {
    launch(1, "Mail");
    world.launcherBadges->entries = {{"Mail.desktop", "12"}};
    panel().start();
    auto* mail = qobject_cast<TaskbarIconButton*>(bar()->rowWidgets()[0]);
    ASSERT_TRUE(mail);
    ASSERT_TRUE(mail->badgeRect());
    EXPECT_EQ(*mail->badgeRect(), QRect(32 - 20, 0, 20, 14));
    const QImage img = mail->grab().toImage();
    const QColor pill =
        img.pixelColor(int((32 - 10) * img.devicePixelRatio()), int(2 * img.devicePixelRatio()));
    EXPECT_GT(pill.red(), 200);
    EXPECT_LT(pill.green(), 90);
    const QColor left = img.pixelColor(1, int(2 * img.devicePixelRatio()));
    EXPECT_GT(left.green(), 150) << "no pill outside its rectangle";
    world.launcherBadges->entries.clear();
    world.scheduler->advance(5);
    EXPECT_FALSE(mail->badgeRect());
}

TEST_F(TaskbarBarViewTest, HoverColoursAndTooltipsByPosition) {
    launch(1, "Mail");
    panel().start();
    TaskbarBar* b = bar();
    auto* start = b->startButton();
    b->applyHover(globalCentre(start));
    EXPECT_TRUE(start->hovering);
    EXPECT_EQ(start->currentBackground(), start->hoverColor);
    EXPECT_EQ(b->tooltipAt(globalCentre(start)), std::optional<QString>("All applications"));
    auto* mail = qobject_cast<TaskbarIconButton*>(b->rowWidgets()[0]);
    EXPECT_EQ(b->tooltipAt(globalCentre(mail)), std::optional<QString>("Mail"));
    // Pressed: the press colour whatever the hover state.
    start->setDown(true);
    b->applyHover(globalCentre(mail));
    EXPECT_FALSE(start->hovering);
    EXPECT_EQ(start->currentBackground(), start->pressColor);
    start->setDown(false);
    EXPECT_EQ(start->currentBackground(), QColor(Qt::transparent));
    // The tooltip window opens after the wait, above the bar.
    world.windowSystem.pointer->move(globalCentre(mail));
    world.scheduler->advance(0.45);
    ASSERT_TRUE(b->tooltipWindow());
    EXPECT_EQ(b->tooltipWindow()->geometry().bottom(), 1040 - 6 - 1);
    const auto rect = b->trayButtonRect("shortcut:downloads");
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->size(), QSizeF(22, 22));
    EXPECT_GT(rect->y(), 1040);
    EXPECT_LT(rect->y() + rect->height(), 1080);
}

TEST_F(TaskbarBarViewTest, TheBarFollowsAPrimaryScreenAwayFromTheOrigin) {
    world.windowSystem.screens->setScreens(
        {platform::Screen{"A", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1.0},
         platform::Screen{"B", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1.0}});
    panel().start();
    TaskbarBar* b = bar();
    ASSERT_TRUE(b);
    const QRect strip(1280, 1240, 1920, 40);
    EXPECT_EQ(b->geometry(), strip);
    EXPECT_EQ(b->frame(), QRectF(strip));
    ASSERT_EQ(world.windowSystem.docks->docks.size(), 1);
    EXPECT_EQ(world.windowSystem.docks->docks[0].strip, strip);
    const auto start = b->startButtonRect();
    ASSERT_TRUE(start);
    EXPECT_TRUE(QRectF(strip).contains(*start));
    EXPECT_EQ(b->tooltipAt(start->center()), std::optional<QString>("All applications"));
    const auto downloads = b->trayButtonRect("shortcut:downloads");
    ASSERT_TRUE(downloads);
    EXPECT_TRUE(QRectF(strip).contains(*downloads));
}

// A tooltip closes when its control opens a popup and stays away while the popup is open, so it
// never covers the popup's rows; once the popup is gone the control's tooltip shows again.
TEST_F(TaskbarBarViewTest, TooltipsKeepOffOpenPopups) {
    platform::RunningApplication helper;
    helper.pid = 7;
    helper.name = "Helper";
    helper.bundlePath = "/opt/Helper.app";
    helper.iconName = "icon-helper";
    helper.activationPolicy = platform::ActivationPolicy::Accessory;
    world.workspace->launch(helper);
    panel().start();
    auto menu = [] { return QApplication::activePopupWidget(); };
    auto tray = [&](const QString& key) { return [this, key] { return bar()->trayButtonRect(key); }; };
    checkTooltipsKeepOff({
        {"downloads", tray("shortcut:downloads"),
         [&] { components().trayArea.clicked("shortcut:downloads"); },
         [&] { return components().downloads.isOpen(); },
         [&] { components().trayArea.clicked("shortcut:downloads"); }},
        {"tray menu", tray("app:/opt/Helper.app"),
         [&] {
             components().trayArea.itemContextMenu(components().trayArea.indexOf("app:/opt/Helper.app", 7));
         },
         [&] { return menu() != nullptr; }, [&] { menu()->close(); }},
    });
}

// Every picture the bar shows, rendered as the bar paints it at 1× and 2×: none is empty or a single
// colour, and a tinted symbol keeps its shape (its light knockouts stay clear, its dark ink coloured).
class BarPicturesTest : public TaskbarBarViewTest {
protected:
    static QImage render(QWidget* w, double scale) {
        QImage img((QSizeF(w->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(scale);
        img.fill(Qt::transparent);
        w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren); // no window background
        return img.convertToFormat(QImage::Format_ARGB32);
    }
    // The picture's square in device pixels, centred in the button.
    static QRect pictureRect(QWidget* w, double side, double scale) {
        const double x = (w->width() - side) / 2, y = (w->height() - side) / 2;
        return QRectF(x * scale, y * scale, side * scale, side * scale).toAlignedRect();
    }
    // Colour classes (transparent is one) holding at least 3% of the square each.
    static int fairColours(const QImage& img, const QRect& r) {
        QHash<int, int> counts;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = img.pixel(x, y);
                const int key =
                    qAlpha(p) < 64 ? -1 : (qRed(p) >> 5) << 6 | (qGreen(p) >> 5) << 3 | qBlue(p) >> 5;
                ++counts[key];
            }
        int fair = 0;
        for (int n : counts)
            if (n >= 0.03 * r.width() * r.height()) ++fair;
        return fair;
    }
    // Source pixels plainly dark or plainly light that the tinted picture gets wrong, as a share.
    static double shapeLost(const QImage& plain, const QImage& tinted, const QRect& r) {
        int judged = 0, wrong = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb s = plain.pixel(x, y);
                if (qAlpha(s) < 200) continue;
                const int alpha = qAlpha(tinted.pixel(x, y));
                if (qGray(s) < 60) {
                    ++judged;
                    wrong += alpha < 160;
                } else if (qGray(s) > 195) {
                    ++judged;
                    wrong += alpha > 96;
                }
            }
        return judged ? double(wrong) / judged : 1.0;
    }
    void checkAll(const QString& appearance) {
        TaskbarBar* b = bar();
        ASSERT_TRUE(b);
        struct Shown {
            QString name;
            QWidget* widget;
            double side;
        };
        QList<Shown> shown;
        shown.append({"start", b->startButton(), double(b->startButton()->iconSize().width())});
        for (QWidget* w : b->rowWidgets())
            if (auto* icon = qobject_cast<TaskbarIconButton*>(w))
                shown.append({"row " + icon->tip, icon, icon->pictureSide});
        for (TaskbarIconButton* t : b->trayButtons())
            shown.append({t->trayKey, t, t->pictureSide});
        ASSERT_GE(shown.size(), 15);
        for (const Shown& s : shown)
            for (double scale : {1.0, 2.0}) {
                SCOPED_TRACE((appearance + " " + s.name + " at " + QString::number(scale)).toStdString());
                ASSERT_GT(s.side, 0) << "no picture";
                const QImage img = render(s.widget, scale);
                const QRect r = pictureRect(s.widget, s.side, scale);
                EXPECT_GE(fairColours(img, r), 2) << "empty or a single colour";
                auto* icon = qobject_cast<TaskbarIconButton*>(s.widget);
                if (!icon || !icon->tint.isValid()) continue;
                const QColor tint = icon->tint;
                icon->tint = QColor();
                const QImage plain = render(icon, scale);
                icon->tint = tint;
                EXPECT_LT(shapeLost(plain, img, r), 0.05) << "the tint covers the glyph's shape";
            }
    }
};

TEST_F(BarPicturesTest, EveryPictureShowsAtBothScalesInBothAppearances) {
    launch(1, "Mail");
    platform::RunningApplication own;
    own.pid = QCoreApplication::applicationPid();
    own.name = "Tovrika";
    own.bundlePath = "/Apps/Tovrika.app";
    world.workspace->launch(own);
    for (bool dark : {false, true}) {
        if (dark) world.defaults->setValue(platform::Defaults::globalDomain, "AppleInterfaceStyle", "Dark");
        world.defaults->set("composerPanelEnabled", dark); // a toggle on and off in each
        panel().start();
        checkAll(dark ? "dark" : "light");
        panel().teardown(false);
    }
}

} // namespace
} // namespace tovrika::test
