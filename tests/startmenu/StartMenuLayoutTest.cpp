// Where flyouts stand, and the argument list of the run row, without widgets.
#include "startmenu/StartMenuLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tovrika::startmenu {
namespace {

const QRectF screen(0, 0, 1920, 1080);
const QRectF visible(0, 0, 1920, 1040);

TEST(StartMenuLayout, FlyoutsCascadeRightThenLeftAndNeverLeaveTheScreen) {
    const QRectF menu(8, 432, 320, 600);
    struct Case {
        const char* name;
        QRectF owner;
        bool parentLeft;
        double x;
        bool left;
    };
    const Case cases[] = {
        {"beside the menu", QRectF(16, 450, 304, 30), false, 334, false},
        {"from a flyout with room on the right", QRectF(1100, 450, 304, 30), false, 1410, false},
        {"no room on the right: left of the owner", QRectF(1500, 450, 304, 30), false, 1500 - 6 - 320, true},
        {"a left-going parent keeps going left", QRectF(700, 450, 304, 30), true, 700 - 6 - 320, true},
        {"left-going but no room on the left: right", QRectF(100, 450, 304, 30), true, 410, false},
        // Wider than the screen allows on both sides: pinned to the side with more room.
        {"no room anywhere", QRectF(300, 450, 1300, 30), false, 1920 - 320, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlyoutPlacement p = flyoutFrame(screen, visible, 40, 3, c.owner, menu, c.parentLeft);
        EXPECT_EQ(p.frame.x(), c.x);
        EXPECT_EQ(p.cascadesLeft, c.left);
        EXPECT_GE(p.frame.x(), 0);
        EXPECT_LE(p.frame.right(), 1920);
    }
}

TEST(StartMenuLayout, FlyoutHeightAndVerticalPlace) {
    // The bar's top edge is at 1040; the visible frame starts at 0.
    const QRectF menu(8, 432, 320, 600);
    // Top level with the owner's top; never above 8 below the visible top nor below the bar − 8.
    FlyoutPlacement p = flyoutFrame(screen, visible, 40, 3, QRectF(16, 450, 304, 30), menu, false);
    EXPECT_EQ(p.frame.height(), 3 * 30 + 12);
    EXPECT_EQ(p.frame.y(), 450);
    p = flyoutFrame(screen, visible, 40, 3, QRectF(16, -25, 304, 30), menu, false);
    EXPECT_EQ(p.frame.y(), 8);
    p = flyoutFrame(screen, visible, 40, 3, QRectF(16, 1000, 304, 30), menu, false);
    EXPECT_EQ(p.frame.bottom(), 1040 - 8);
    p = flyoutFrame(screen, visible, 40, 500, QRectF(16, 450, 304, 30), menu, false);
    EXPECT_EQ(p.frame.height(), 1040 - 16);
    EXPECT_EQ(p.frame.y(), 8);
    // Without an owner row in a window the menu's bottom stands in.
    p = flyoutFrame(screen, visible, 40, 0, std::nullopt, menu, false);
    EXPECT_EQ(p.frame, QRectF(334, 1020, 320, 12));
}

// A primary screen right of and lower than a second one: nothing is measured from the desktop's
// origin.
TEST(StartMenuLayout, MenuAndFlyoutsOnAPrimaryAwayFromTheOrigin) {
    const QRectF shifted(1280, 200, 1920, 1080);
    const QRectF shiftedVisible(1280, 200, 1920, 1040);
    EXPECT_EQ(barTop(shifted, 40), 1240);
    EXPECT_EQ(barTop(shifted, 10), 1280 - 28) << "clamped to 28";
    EXPECT_EQ(barTop(shifted, 200), 1280 - 72) << "clamped to 72";
    EXPECT_EQ(startMenuFrame(shifted, shiftedVisible, 40, 400), QRectF(1288, 1240 - 8 - 400, 320, 400));
    EXPECT_EQ(startMenuFrame(shifted, shiftedVisible, 40, 5000), QRectF(1288, 208, 320, 1040 - 16))
        << "capped 8 below the visible top";
    const QRectF menu = startMenuFrame(shifted, shiftedVisible, 40, 400);
    FlyoutPlacement p = flyoutFrame(shifted, shiftedVisible, 40, 3, QRectF(1296, 900, 304, 30), menu, false);
    EXPECT_EQ(p.frame, QRectF(1288 + 320 + 6, 900, 320, 102));
    p = flyoutFrame(shifted, shiftedVisible, 40, 3, QRectF(1296, 100, 304, 30), menu, false);
    EXPECT_EQ(p.frame.y(), 208) << "kept 8 below the visible top";
    p = flyoutFrame(shifted, shiftedVisible, 40, 3, QRectF(1296, 1200, 304, 30), menu, false);
    EXPECT_EQ(p.frame.bottom(), 1240 - 8) << "kept 8 above the bar";
    // Right at the visible frame's left edge there is no room on the left.
    p = flyoutFrame(shifted, shiftedVisible, 40, 3, QRectF(3000, 900, 150, 30), menu, false);
    EXPECT_TRUE(p.cascadesLeft);
    EXPECT_EQ(p.frame.x(), 3000 - 6 - 320);
    p = flyoutFrame(shifted, shiftedVisible, 40, 3, QRectF(1290, 900, 304, 30), menu, true);
    EXPECT_FALSE(p.cascadesLeft) << "the second screen's room left of the primary does not count";
}

TEST(StartMenuLayout, RunRowArgumentLists) {
    QTemporaryDir dir;
    auto program = [&](const QString& name) {
        const QString p = dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return p;
    };
    const QString xterm = program("xterm");
    const QString gnome = program("gnome-terminal");
    const QString xfce = program("xfce4-terminal");
    const QString script = "eval \"$1\"; exec \"$0\"";
    struct Case {
        QString terminal, shell, typed;
        QStringList args;
    };
    const QList<Case> cases = {
        {xterm, "/bin/zsh", " top\n", {"-e", "/bin/zsh", "-c", script, "/bin/zsh", "top"}},
        {gnome, "/bin/bash", "a \"b\"", {"--", "/bin/bash", "-c", script, "/bin/bash", "a \"b\""}},
        {xfce, "", "ls", {"-x", "/bin/sh", "-c", script, "/bin/sh", "ls"}},
        // A shell outside the POSIX family does not read the script: /bin/sh runs it, then execs it.
        {xterm, "/usr/bin/fish", "ls", {"-e", "/bin/sh", "-c", script, "/usr/bin/fish", "ls"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto line = runInTerminal(c.typed, c.terminal, c.shell);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->program, c.terminal);
        EXPECT_EQ(line->arguments, c.args);
    }
    EXPECT_FALSE(runInTerminal(" \t\n", xterm, "/bin/sh"));
    EXPECT_FALSE(runInTerminal("ls", "", "/bin/sh"));
    // The system's terminal link is judged by the program it points at.
    const QString link = dir.filePath("x-terminal-emulator");
    QFile::link(xfce, link);
    EXPECT_EQ(runInTerminal("ls", link, "/bin/sh")->arguments.first(), "-x");
}

TEST(StartMenuLayout, DirectoryItemsSortAndCap) {
    QTemporaryDir dir;
    for (const char* d : {"b-dir", "A-dir", "Tool.app"})
        QDir(dir.path()).mkpath(d);
    for (const char* f : {"c.txt", "B.txt", ".secret"}) {
        QFile file(dir.filePath(f));
        file.open(QIODevice::WriteOnly);
    }
    QList<FlyoutItem> items = directoryItems(dir.path(), {});
    QStringList titles;
    for (const auto& i : items)
        titles << i.title + (i.isDir ? "/" : "") + (i.isApp ? "*" : "");
    EXPECT_EQ(titles, (QStringList{"A-dir/", "b-dir/", "B.txt", "c.txt", "Tool*"}));
    items = directoryItems(dir.path(), {}, 2);
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[2].isMore);
    EXPECT_EQ(items[2].path, dir.path());
    EXPECT_EQ(items[2].title, "3 more items…");
    EXPECT_TRUE(directoryItems(dir.filePath("missing"), {}).isEmpty());
}

} // namespace
} // namespace tovrika::startmenu
