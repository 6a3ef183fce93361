// The bar's buttons offscreen: the drag threshold and click semantics, right clicks and menus,
// live reordering and pinning by dragging, dropping applications on the bar, indicator colours.
#include "BarViewFixture.h"
#include "app/Application.h"
#include "support/SimFixture.h"
#include "support/doubles/RecordingWindowActions.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/view/TaskbarBar.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace tovrika::test {
namespace {

// Sends a mouse event to `w` at a point of its window.
void mouse(QWidget* w, QEvent::Type type, QPointF windowPos, Qt::MouseButton button,
           Qt::MouseButtons buttons) {
    const QPointF local = w->mapFrom(w->window(), windowPos);
    QMouseEvent e(type, local, windowPos, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPointF at, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, at, b, b);
}
void drag(QWidget* w, QPointF at) {
    mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
void release(QWidget* w, QPointF at, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}
QPointF centreInWindow(QWidget* w) {
    return QPointF(w->mapTo(w->window(), w->rect().center())) + QPointF(0.5, 0.5);
}
bool near(const QColor& a, const QColor& b, int tolerance = 4) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

class TaskbarButtonsViewTest : public BarViewFixture {
protected:
    void SetUp() override {
        peers.previews = previews.get();
        BarViewFixture::SetUp();
    }
    void launch(qint64 pid, const QString& name) {
        platform::RunningApplication a;
        a.pid = pid;
        a.name = name;
        a.bundlePath = "/Apps/" + name + ".app";
        world.workspace->launch(a);
    }
    void pin(const QStringList& paths) {
        QVariantList list;
        for (const auto& p : paths)
            list << p;
        world.defaults->set("taskbarPinnedApps", list);
    }
    QStringList pinned() const {
        QStringList out;
        for (const QVariant& v : world.defaults->object("taskbarPinnedApps").toList())
            out << v.toString();
        return out;
    }
    TaskbarIconButton* button(int index) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<TaskbarIconButton*>(bar()->rowWidgets().value(index));
    }
    // The row as names ("|" the separator), in the order the widgets stand.
    QString rowText() {
        QStringList out;
        for (QWidget* w : bar()->rowWidgets()) {
            auto* b = qobject_cast<TaskbarIconButton*>(w);
            out << (b ? b->tip : QStringLiteral("|"));
        }
        return out.join(' ');
    }
    std::shared_ptr<RecordingWindowActions> previews = std::make_shared<RecordingWindowActions>();
};

TEST_F(TaskbarButtonsViewTest, APressIsAClickUntilItMovesMoreThanFivePoints) {
    QWidget host;
    host.setGeometry(0, 400, 300, 60);
    auto* b = new TaskbarIconButton(&host);
    b->setGeometry(50, 10, 32, 38);
    host.show();
    int clicks = 0, ends = 0;
    QList<QPointF> steps;
    QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
    b->onDrag = [&](TaskbarIconButton*, const QPointF& at) { steps << at; };
    b->onDragEnd = [&](TaskbarIconButton*) { ++ends; };
    const QPointF start(66, 29);

    struct Case {
        const char* what;
        QList<QPointF> moves; // offsets from the press
        QPointF releaseAt;
        int clicks, steps;
        double alphaWhileHeld;
    };
    const QList<Case> cases = {
        {"5 in x and 3 in y is a click", {{5, 3}}, {5, 3}, 1, 0, 1.0},
        {"5.5 in y alone starts a drag", {{0, 5.5}}, {0, 5.5}, 0, 1, 0.7},
        {"back and forth within 5 stays a click", {{-5, -5}, {3, 0}}, {3, 0}, 1, 0, 1.0},
        {"released far away without moving: still a click", {}, {200, 0}, 1, 0, 1.0},
        {"every step after the threshold is reported", {{2, 0}, {6, 0}, {40, 0}}, {40, 0}, 0, 2, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = ends = 0;
        steps.clear();
        press(b, start);
        EXPECT_TRUE(b->isDown());
        for (const QPointF& m : c.moves)
            drag(b, start + m);
        EXPECT_DOUBLE_EQ(b->alpha, c.alphaWhileHeld);
        release(b, start + c.releaseAt);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(steps.size(), c.steps);
        EXPECT_EQ(ends, c.steps > 0 ? 1 : 0);
        EXPECT_DOUBLE_EQ(b->alpha, 1.0);
        EXPECT_FALSE(b->isDown());
    }
    // The step that crossed the threshold is the first one reported, in window coordinates.
    steps.clear();
    press(b, start);
    drag(b, start + QPointF(0, 5.5));
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0], start + QPointF(0, 5.5));
    release(b, start);

    // Without onDrag it is a plain button: a release outside cancels.
    b->onDrag = nullptr;
    clicks = 0;
    press(b, start);
    release(b, start + QPointF(200, 0));
    EXPECT_EQ(clicks, 0);
    press(b, start);
    release(b, start);
    EXPECT_EQ(clicks, 1);
}

// A pointer placed over the bar rather than moved by a device brings no global motion: the bar's
// own window reports the move to the previews, once per move, and leaving it reports where the
// pointer went.
TEST_F(TaskbarButtonsViewTest, MovesInTheBarsWindowReachThePreviews) {
    launch(7, "Mail");
    panel().start();
    ASSERT_TRUE(bar());
    TaskbarIconButton* mail = button(0);
    ASSERT_TRUE(mail);
    QWindow* window = bar()->windowHandle();
    ASSERT_TRUE(window);
    previews->log->calls.clear();
    const QPointF local = centreInWindow(mail);
    QMouseEvent move(QEvent::MouseMove, local, window->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    EXPECT_EQ(previews->log->calls, QStringList{"previewMouseMoved(7,1)"});
    // The same move as the button gets it is not counted again.
    QMouseEvent forWidget(QEvent::MouseMove, QPointF(mail->rect().center()),
                          mail->mapToGlobal(QPointF(mail->rect().center())), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QApplication::sendEvent(mail, &forWidget);
    EXPECT_EQ(previews->log->calls.size(), 1);

    world.windowSystem.pointer->position = QPointF(900, 480);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
    EXPECT_EQ(previews->log->calls.value(1), "previewMouseMoved(0,0)") << "off the bar and its buttons";
}

// Many applications starting before the loop runs again: each start rebuilds the row, and the
// replaced buttons, waiting for their deletion, must not keep their pictures.
TEST_F(TaskbarButtonsViewTest, ReplacedButtonsLetTheirPicturesGoAtOnce) {
    launch(1, "Mail");
    panel().start();
    ASSERT_TRUE(bar());
    QList<QPointer<TaskbarIconButton>> replaced;
    for (int pid = 2; pid <= 6; ++pid) {
        for (QWidget* w : bar()->rowWidgets())
            if (auto* b = qobject_cast<TaskbarIconButton*>(w)) replaced << b;
        launch(pid, QString("App%1").arg(pid));
    }
    ASSERT_EQ(bar()->rowWidgets().size(), 5 + 1) << rowText().toStdString();
    int waiting = 0;
    for (const auto& b : replaced) {
        if (!b) continue;
        ++waiting;
        EXPECT_TRUE(b->picture.isNull()) << b->tip.toStdString();
    }
    EXPECT_GT(waiting, 0) << "the rebuilds ran before any deletion";
    for (QWidget* w : bar()->rowWidgets()) {
        if (auto* b = qobject_cast<TaskbarIconButton*>(w)) {
            EXPECT_FALSE(b->picture.isNull()) << b->tip.toStdString();
        }
    }
}

TEST_F(TaskbarButtonsViewTest, RightClickShowsTheMenuAboveOrFallsBackToTheCallback) {
    QWidget host;
    host.setGeometry(0, 400, 300, 60);
    auto* b = new TaskbarIconButton(&host);
    b->previews = previews.get();
    b->setGeometry(50, 10, 32, 38);
    host.show();
    int rightClicks = 0;
    b->onRightClick = [&] { ++rightClicks; };
    const QPointF at(66, 29);

    // No provider answer and no menu of its own: the callback.
    b->menuProvider = [] { return nullptr; };
    press(b, at, Qt::RightButton);
    EXPECT_EQ(rightClicks, 1);
    EXPECT_TRUE(previews->log->calls.isEmpty());

    // Its own menu pops up above it, previews suppressed until the menu closes.
    QMenu own;
    own.addAction("Only");
    b->ownMenu = &own;
    press(b, at, Qt::RightButton);
    EXPECT_EQ(rightClicks, 1);
    ASSERT_EQ(b->shownMenu(), &own);
    EXPECT_TRUE(own.isVisible());
    EXPECT_LT(own.geometry().bottom(), b->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(previews->log->calls, (QStringList{"setPreviewsSuppressedForMenu(true)", "dismissPreviews(0,0)",
                                                 "cancelPreviewShow"}));
    own.hide();
    EXPECT_EQ(previews->log->calls.last(), "setPreviewsSuppressedForMenu(false)");

    // A button that is not in a window shows nothing.
    TaskbarIconButton loose;
    loose.ownMenu = &own;
    EXPECT_FALSE(loose.popUpOwnMenu());

    // Hover and press colours: the label colour at 0.12 and 0.25.
    const QColor label = b->palette().color(QPalette::WindowText);
    EXPECT_EQ(b->hoverColor.rgb(), label.rgb());
    EXPECT_NEAR(b->hoverColor.alphaF(), 0.12, 0.01);
    EXPECT_NEAR(b->pressColor.alphaF(), 0.25, 0.01);

    // With managesOwnHover off the button leaves `hovering` to its container.
    QEnterEvent enter(QPointF(2, 2), QPointF(52, 12), QPointF(52, 412));
    b->managesOwnHover = false;
    QApplication::sendEvent(b, &enter);
    EXPECT_FALSE(b->hovering);
    b->managesOwnHover = true;
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->hovering);
}

// A right click on the start button or the bar's background shows the suite's status menu above
// it; with a delegate that has no status menu nothing opens.
TEST_F(TaskbarButtonsViewTest, RightClicksOnTheStartButtonAndBackgroundShowTheStatusMenu) {
    struct Delegate : ApplicationDelegate {
        QMenu* menu = nullptr;
        QObject* statusMenuObject() const override { return menu; }
    } delegate;
    QMenu status;
    status.addAction("Settings…");
    application.setDelegate(&delegate);
    panel().start();
    ASSERT_NE(bar(), nullptr);
    HoverButton* start = bar()->startButton();

    press(start, centreInWindow(start), Qt::RightButton);
    EXPECT_FALSE(status.isVisible());

    delegate.menu = &status;
    press(start, centreInWindow(start), Qt::RightButton);
    ASSERT_TRUE(status.isVisible());
    const QPoint top = start->mapToGlobal(QPoint(0, 0));
    // The offscreen platform clamps menus to its screen, so only the left edge is exact here.
    EXPECT_EQ(status.geometry().left(), top.x());
    status.hide();

    press(bar(), QPointF(bar()->width() / 2.0, 2), Qt::RightButton);
    EXPECT_TRUE(status.isVisible());
    status.hide();
    application.setDelegate(nullptr);
}

TEST_F(TaskbarButtonsViewTest, TheButtonMenuIsBuiltAtEachRightClickAndItsCommandsWork) {
    launch(1, "Mail");
    launch(2, "Notes");
    world.windowSystem.windows->open(1, "Mail", "Inbox & Drafts", QRectF(100, 100, 600, 400));
    panel().start();
    ASSERT_EQ(rowText(), "Mail Notes");
    auto* mail = button(0);
    press(mail, centreInWindow(mail), Qt::RightButton);
    QMenu* menu = mail->shownMenu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* a : menu->actions())
        titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(titles, (QStringList{"Inbox && Drafts", "-", "New window", "-", "Pin to taskbar",
                                   "Show in tray near clock", "-", "Show in file manager", "Hide", "Quit"}));
    menu->actions()[4]->trigger();
    menu->hide();
    EXPECT_EQ(pinned(), QStringList{"/Apps/Mail.app"});
    EXPECT_EQ(rowText(), "Mail | Notes");
    EXPECT_TRUE(button(0)->isPinnedSection);

    // The next right click reads the pin state again.
    auto* again = button(0);
    press(again, centreInWindow(again), Qt::RightButton);
    ASSERT_TRUE(again->shownMenu());
    EXPECT_EQ(again->shownMenu()->actions()[4]->text(), "Unpin from taskbar");
    again->shownMenu()->hide();
}

TEST_F(TaskbarButtonsViewTest, DraggingReordersLiveAndDroppingOnThePinnedGroupPins) {
    pin({"/Apps/Web.app"});
    launch(1, "Mail");
    launch(2, "Notes");
    launch(3, "Chat");
    panel().start();
    ASSERT_EQ(rowText(), "Web | Mail Notes Chat");

    // Mail dragged past Chat: the others make room at once; the icon follows the pointer.
    auto* mail = button(2);
    const QPointF from = centreInWindow(mail);
    const QPointF chat = centreInWindow(button(4));
    press(mail, from);
    drag(mail, from + QPointF(6, 0));
    EXPECT_EQ(rowText(), "Web | Mail Notes Chat");
    EXPECT_DOUBLE_EQ(mail->alpha, 0.7);
    drag(mail, chat + QPointF(3, 0));
    EXPECT_EQ(rowText(), "Web | Notes Chat Mail");
    EXPECT_NEAR(mail->geometry().center().x(), chat.x() + 3, 1);
    release(mail, chat + QPointF(3, 0));
    EXPECT_EQ(components().appRow.knownOrder(), (QList<qint64>{2, 3, 1}));
    EXPECT_EQ(rowText(), "Web | Notes Chat Mail");
    EXPECT_EQ(pinned(), QStringList{"/Apps/Web.app"});

    // Chat dropped over the left half of Web: pinned first, persisted.
    auto* chatButton = button(3);
    const QPointF web = centreInWindow(button(0));
    press(chatButton, centreInWindow(chatButton));
    drag(chatButton, web - QPointF(4, 0));
    release(chatButton, web - QPointF(4, 0));
    EXPECT_EQ(pinned(), (QStringList{"/Apps/Chat.app", "/Apps/Web.app"}));
    EXPECT_EQ(rowText(), "Chat Web | Notes Mail");
    EXPECT_TRUE(button(0)->isPinnedSection);
    EXPECT_DOUBLE_EQ(button(0)->alpha, 1.0);
}

// A change of an application's state while a button is dragged reaches that application's button,
// wherever the drag has moved it, and the end of the drag keeps every button what it was.
TEST_F(TaskbarButtonsViewTest, StateChangesDuringADragReachTheirOwnButtons) {
    struct Case {
        const char* what;
        QStringList pins;
        QStringList running; // launched as pids 1, 2, ...
        int dragged;         // dragged past the next button
        std::function<void(platform::sim::SimWorkspace&)> change;
        const char* during; // the row once the change is in
        QStringList pinnedAfter;
        QList<qint64> orderAfter;
    };
    const QList<Case> cases = {
        {"a pinned application comes to the front",
         {"/Apps/Web.app", "/Apps/Docs.app"},
         {"Web", "Docs"},
         0,
         [](auto& ws) { ws.activate(2); },
         "Docs Web",
         {"/Apps/Docs.app", "/Apps/Web.app"},
         {2, 1}},
        {"a running application is hidden",
         {"/Apps/Web.app"},
         {"Mail", "Notes"},
         2,
         [](auto& ws) { ws.hide(2); },
         "Web | Notes Mail",
         {"/Apps/Web.app"},
         {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pin(c.pins);
        for (qsizetype i = 0; i < c.running.size(); ++i)
            launch(i + 1, c.running[i]);
        panel().start();
        auto* moved = button(c.dragged);
        const QPointF from = centreInWindow(moved);
        const QPointF past = centreInWindow(button(c.dragged + 1)) + QPointF(3, 0);
        press(moved, from);
        drag(moved, past);
        c.change(*world.workspace);
        EXPECT_EQ(rowText().toStdString(), c.during);
        for (QWidget* w : bar()->rowWidgets()) {
            auto* b = qobject_cast<TaskbarIconButton*>(w);
            if (!b) continue; // the separator
            std::optional<platform::RunningApplication> app;
            for (const auto& a : world.workspace->runningApplications())
                if (a.name == b->tip) app = a;
            EXPECT_EQ(b->pid, app ? std::optional(app->pid) : std::nullopt) << b->tip.toStdString();
            EXPECT_EQ(b->active, app && app->active) << b->tip.toStdString();
        }
        release(moved, past);
        EXPECT_EQ(pinned(), c.pinnedAfter);
        EXPECT_EQ(components().appRow.knownOrder(), c.orderAfter);
        EXPECT_EQ(rowText().toStdString(), c.during);
        panel().teardown(false);
        for (qsizetype i = 0; i < c.running.size(); ++i)
            world.workspace->terminate(i + 1);
    }
}

TEST_F(TaskbarButtonsViewTest, ButtonSizesFollowTheClampedBarHeight) {
    launch(1, "Mail");
    const QList<std::pair<qint64, QSize>> cases = {
        {100, QSize(64, 70)}, {10, QSize(20, 26)}, {40, QSize(32, 38)}};
    for (const auto& [height, size] : cases) {
        SCOPED_TRACE(height);
        world.defaults->set("taskbarHeight", height);
        panel().start();
        EXPECT_EQ(button(0)->size(), size);
        panel().teardown(false);
    }
}

TEST_F(TaskbarButtonsViewTest, DroppingOnTheBarPinsApplicationsOnly) {
    panel().start();
    TaskbarBar* b = bar();
    ASSERT_TRUE(b);
    auto offer = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(600, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &enter);
        const bool entered = enter.isAccepted();
        QDropEvent drop(QPointF(600, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &drop);
        EXPECT_EQ(drop.isAccepted(), entered);
        return drop.isAccepted();
    };
    auto file = [](const QString& p) { return QUrl::fromLocalFile(p); };
    EXPECT_FALSE(offer({file("/home/me/Documents/")}));
    EXPECT_FALSE(offer({file("/home/me/report.pdf")}));
    EXPECT_FALSE(offer({file("/Apps/Shout.APP")}));
    EXPECT_TRUE(pinned().isEmpty());
    EXPECT_TRUE(offer({file("/home/me/report.pdf"), file("/Apps/Notes.app")}));
    EXPECT_EQ(pinned(), QStringList{"/Apps/Notes.app"});
    EXPECT_EQ(rowText(), "Notes");
    EXPECT_TRUE(offer({file("/Apps/Notes.app")})) << "pinned already: accepted, no change";
    EXPECT_EQ(pinned(), QStringList{"/Apps/Notes.app"});
}

TEST_F(TaskbarButtonsViewTest, RunningIndicatorColoursUnderLightAndDarkAppearance) {
    const QColor accent(200, 40, 120);
    world.windowSystem.appearance->set(false, accent);
    launch(1, "Mail");
    launch(2, "Notes");
    world.workspace->activate(1);
    panel().start();
    // The indicator's middle over black: 3 points high along the bottom, 2 points above the edge.
    auto indicator = [&](int index, int dx = 0) {
        TaskbarIconButton* b = button(index);
        QImage img(b->size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        b->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img.pixelColor(b->width() / 2 + dx, b->height() - 2);
    };
    auto scaled = [](const QColor& c, double a) {
        return QColor(int(c.red() * a + 0.5), int(c.green() * a + 0.5), int(c.blue() * a + 0.5));
    };
    // Light: the accent for the active application, the accent at 0.75 for the others.
    EXPECT_TRUE(near(indicator(0), accent)) << indicator(0).name().toStdString();
    EXPECT_TRUE(near(indicator(1), scaled(accent, 0.75))) << indicator(1).name().toStdString();
    EXPECT_TRUE(near(indicator(0, 7), accent)) << "the active one is 18 wide";
    EXPECT_EQ(indicator(1, 6), QColor(Qt::black)) << "the others 8";
    // Dark: white at 0.55 for the others.
    world.defaults->setValue(platform::Defaults::globalDomain, "AppleInterfaceStyle", "Dark");
    components().appRow.rebuild();
    EXPECT_TRUE(near(indicator(0), accent));
    EXPECT_TRUE(near(indicator(1), QColor(140, 140, 140))) << indicator(1).name().toStdString();
}

} // namespace
} // namespace tovrika::test
