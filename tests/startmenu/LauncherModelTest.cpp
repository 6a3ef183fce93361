#include "startmenu/LauncherModel.h"
#include <gtest/gtest.h>

using namespace tovrika::startmenu;

namespace {
QList<AppInfo> appsNamed(const QStringList& names) {
    QList<AppInfo> out;
    for (const QString& n : names)
        out << AppInfo{"/apps/" + n, n, n, {}};
    return out;
}
QStringList matchNames(const LauncherModel& m) {
    QStringList out;
    for (const AppInfo& a : m.matches())
        out << a.name;
    return out;
}
} // namespace

TEST(LauncherModelTest, PrefixMatchesComeBeforeContainedOnes) {
    LauncherModel m;
    m.setApps(appsNamed({"Another Term", "My Terminal Tool", "Notes", "Terminal", "xterm"}));
    struct Case {
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        {"term", {"Terminal", "Another Term", "My Terminal Tool", "xterm"}},
        {"  TERM  ", {"Terminal", "Another Term", "My Terminal Tool", "xterm"}},
        {"notes", {"Notes"}},
        {"  ", {}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        m.updateResults(c.query);
        EXPECT_EQ(matchNames(m), c.expected) << c.query.toStdString();
    }
}

TEST(LauncherModelTest, AtMostEightRowsAndPanelHeight) {
    LauncherModel m;
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QString("App %1").arg(i, 2, 10, QChar('0'));
    names << "Solo";
    m.setApps(appsNamed(names));
    struct Case {
        QString query;
        int rows;
        int height;
    };
    const Case cases[] = {{"app", 8, 436}, {"solo", 1, 114}, {"", 0, 56}, {"app 1", 2, 160}};
    for (const Case& c : cases) {
        m.updateResults(c.query);
        EXPECT_EQ(m.matches().size(), c.rows) << c.query.toStdString();
        EXPECT_EQ(m.panelHeight(), c.height) << c.query.toStdString();
    }
    // Eight prefix matches fill the list before any contained match.
    m.setApps(appsNamed(names + QStringList{"Happy"}));
    m.updateResults("app");
    EXPECT_FALSE(matchNames(m).contains("Happy"));
}

TEST(LauncherModelTest, HighlightWrapsAndResets) {
    LauncherModel m;
    m.setApps(appsNamed({"One", "Ona", "Onb"}));
    m.move(1);
    EXPECT_EQ(m.selected(), 0);
    EXPECT_EQ(m.selectedApp(), nullptr);
    m.updateResults("on");
    m.move(-1);
    EXPECT_EQ(m.selected(), 2);
    m.move(1);
    EXPECT_EQ(m.selected(), 0);
    m.move(1);
    ASSERT_NE(m.selectedApp(), nullptr);
    EXPECT_EQ(m.selectedApp()->name, "Ona");
    m.updateResults("o");
    EXPECT_EQ(m.selected(), 0);
    m.clear();
    EXPECT_EQ(m.selectedApp(), nullptr);
    EXPECT_EQ(m.panelHeight(), 56);
}
