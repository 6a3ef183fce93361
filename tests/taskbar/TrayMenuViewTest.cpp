// The tray's widgets offscreen: the chevron pop-up above the chevron with its Alt alternates, the
// right-click menu of an application icon, and a drag that reorders without clicking.
#include "taskbar/view/TrayMenuView.h"
#include "BarViewFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tovrika::test {
namespace {

class TrayMenuViewTest : public BarViewFixture {
protected:
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(w)) w->close();
        panel().teardown(false);
        QApplication::processEvents();
        BarViewFixture::TearDown();
    }
    TaskbarIconButton* button(const QString& key) {
        for (auto* b : bar()->trayButtons())
            if (b->trayKey == key) return b;
        return nullptr;
    }
    TrayMenuWidget* openMenu() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TrayMenuWidget*>(w); m && m->isVisible()) return m;
        return nullptr;
    }
    static QStringList visibleTitles(QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    void mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void launchAccessory(qint64 pid, const QString& name) {
        platform::RunningApplication a;
        a.pid = pid;
        a.name = name;
        a.bundlePath = "/opt/" + name + ".app";
        a.iconName = "icon-" + name;
        a.activationPolicy = platform::ActivationPolicy::Accessory;
        world.workspace->launch(a);
    }
};

TEST_F(TrayMenuViewTest, ChevronPopUpListsHiddenIconsAndAltShowsTheRestoreEntries) {
    launchAccessory(10, "Alpha");
    world.defaults->set("taskbarHiddenTrayApps", QVariantList{"/opt/Alpha.app"});
    panel().start();
    ASSERT_TRUE(bar());
    TaskbarIconButton* chevron = button("chevron");
    ASSERT_TRUE(chevron);
    EXPECT_EQ(chevron->size(), QSize(20, 24));
    chevron->click();
    TrayMenuWidget* menu = openMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(visibleTitles(menu), (QStringList{"Alpha", "-", "Hold Alt to return an icon to the taskbar"}));
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(menu, &alt);
    EXPECT_EQ(visibleTitles(menu),
              (QStringList{"↩ Alpha", "-", "Hold Alt to return an icon to the taskbar"}));
    for (QAction* a : menu->actions())
        if (a->text() == "↩ Alpha") a->trigger();
    EXPECT_TRUE(world.defaults->object("taskbarHiddenTrayApps").toList().isEmpty());
    EXPECT_TRUE(button("app:/opt/Alpha.app"));
}

TEST_F(TrayMenuViewTest, RightClickShowsTheIconsMenuAndADragReordersWithoutAClick) {
    launchAccessory(10, "Alpha");
    panel().start();
    ASSERT_TRUE(bar());
    TaskbarIconButton* alpha = button("app:/opt/Alpha.app");
    ASSERT_TRUE(alpha);
    mouse(alpha, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    TrayMenuWidget* menu = openMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(visibleTitles(menu), QStringList{"Hide icon"});
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_FALSE(button("app:/opt/Alpha.app"));

    // Trash dragged three slots to the left: the saved order has it there and the Trash is not opened.
    TaskbarIconButton* trash = button("shortcut:trash");
    ASSERT_TRUE(trash);
    const QList<TaskbarIconButton*> before = bar()->trayButtons();
    const int from = int(before.indexOf(trash));
    ASSERT_GE(from, 3) << from;
    const QPoint target = trash->mapFromGlobal(before[from - 3]->mapToGlobal(QPoint(2, 10)));
    mouse(trash, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    mouse(trash, QEvent::MouseMove, QPoint(8, 10), Qt::NoButton, Qt::LeftButton); // within the threshold
    mouse(trash, QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    mouse(trash, QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(world.workspace->openedFiles.isEmpty()) << "a drag is no click";
    QStringList saved;
    for (const QVariant& v : world.defaults->object("trayIconOrder").toList())
        saved << v.toString();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved.indexOf("shortcut:trash"), from - 3);
    EXPECT_EQ(bar()->trayButtons()[from - 3]->trayKey, "shortcut:trash");
    // A plain click still opens it.
    trash = button("shortcut:trash");
    mouse(trash, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    mouse(trash, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(world.workspace->openedFiles.size(), 1);
}

} // namespace
} // namespace tovrika::test
