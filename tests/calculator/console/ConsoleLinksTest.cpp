#include "calculator/console/ConsoleLinks.h"
#include "calculator/console/ConsolePlots.h"
#include "calculator/console/ConsoleSession.h"
#include "calculator/window/RecordingCalculatorServices.h"
#include "platform/sim/SimWorkspace.h"
#include "support/SimFixture.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

using namespace tovrika;

namespace {

class RecordingLinkActions : public ConsoleLinkActions {
public:
    explicit RecordingLinkActions(GraphWindowOpener& graphs) : graphs_(graphs) {}
    void deleteConsoleCommand(qsizetype i) override { calls << QStringLiteral("delete %1").arg(i); }
    void startEditingConsoleCommand(qsizetype i) override { calls << QStringLiteral("edit %1").arg(i); }
    void showLatex(qsizetype i) override { calls << QStringLiteral("latex %1").arg(i); }
    void harvestConsoleDocument() override { calls << QStringLiteral("harvest"); }
    void replayConsole() override { calls << QStringLiteral("replay"); }
    void editBlock(int position) override { calls << QStringLiteral("editBlock %1").arg(position); }
    void openGraphWindow(const QString& expression) override { graphs_.openGraphWindow(expression); }
    QStringList calls;

private:
    GraphWindowOpener& graphs_;
};

class ConsoleLinksTest : public test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        session.consoleCommands = {"a=1", "b=2", "plot(x)", "# note"};
        session.consoleAligns = {"l", "c", "r", "l"};
        session.consoleEntryStarts = {0, 10, 20, 30};
    }
    ConsoleLinks::Outcome click(const QString& href, int at = 0) {
        return ConsoleLinks::activate(href, at, session, actions, world.workspace.get());
    }

    std::shared_ptr<test::RecordingGraphWindowOpener> graphs =
        std::make_shared<test::RecordingGraphWindowOpener>();
    ConsoleSession session{*world.defaults};
    RecordingLinkActions actions{*graphs};
};

using Outcome = ConsoleLinks::Outcome;

} // namespace

TEST_F(ConsoleLinksTest, EntryLinksNeedADecimalIdInTheLog) {
    struct Case {
        const char* href;
        const char* call; // empty: nothing happens
    };
    const Case cases[] = {
        {"ostdel://2", "delete 2"},
        {"ostedit://0", "edit 0"},
        {"osttex://3", "latex 3"},
        {"ostdel://x7", ""},
        {"ostdel://7.0", ""},
        {"ostdel://", ""},
        {"ostedit://4", ""},
        {"osttex://-1", ""},
        {"ostdel://99999999999999999999", ""},
        {"ostedit://+3", "edit 3"},
        {"ostdel://1/x?y#z", "delete 1"},
        {"ostdel:2", ""},
        {"osttex:1", ""}, // no host: the text after "ostdel://" is empty
    };
    for (const Case& c : cases) {
        actions.calls.clear();
        EXPECT_EQ(click(QString::fromUtf8(c.href)), Outcome::handled) << c.href;
        EXPECT_EQ(actions.calls, *c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList{}) << c.href;
    }
}

TEST_F(ConsoleLinksTest, InsertPlotGoesAfterTheClickedEntry) {
    // Inside the third entry (starts 0, 10, 20 are at or before 25): the fourth command.
    EXPECT_EQ(click(QStringLiteral("ostins://x?e=sin%28x%29"), 25), Outcome::handled);
    EXPECT_EQ(actions.calls, QStringList({"harvest", "replay"}));
    EXPECT_EQ(session.consoleCommands, QStringList({"a=1", "b=2", "plot(x)", "plot(sin(x))", "# note"}));
    EXPECT_EQ(session.consoleAligns, QStringList({"l", "c", "r", "l", "l"}));

    // Before the first entry: the first command; a short alignment list takes its letter at its end.
    session.consoleAligns = {"c"};
    click(QStringLiteral("ostins://anything?e=x%5E2&e=ignored"), -1);
    EXPECT_EQ(session.consoleCommands.first(), QStringLiteral("plot(x^2)"));
    EXPECT_EQ(session.consoleAligns, QStringList({"l", "c"}));

    // No usable expression: taken as handled, nothing changes.
    const QStringList before = session.consoleCommands;
    actions.calls.clear();
    for (const char* href : {"ostins://x", "ostins://x?e=", "ostins://x?f=1", "ostins://x?e=1%0Aclear"}) {
        EXPECT_EQ(click(QString::fromUtf8(href), 25), Outcome::handled) << href;
    }
    EXPECT_EQ(session.consoleCommands, before);
    EXPECT_TRUE(actions.calls.isEmpty());
}

TEST_F(ConsoleLinksTest, PlotLinksOpenGraphWindows) {
    session.consoleEvaluator.run(QStringLiteral("f(x) = x*x"));
    session.consoleEvaluator.run(QStringLiteral("a = 3"));
    // The query item is taken as written; the host text is expanded.
    EXPECT_EQ(click(QStringLiteral("ostplot://plot?e=x%5E2")), Outcome::handled);
    EXPECT_EQ(click(QStringLiteral("ostplot://plot?e=a*f")), Outcome::handled);
    EXPECT_EQ(click(QStringLiteral("ostplot://plot?e=")), Outcome::handled);
    EXPECT_EQ(click(QStringLiteral("ostplot://f")), Outcome::handled);
    EXPECT_EQ(click(consoleplots::plotLink(QStringLiteral("sin(x) + 1"))), Outcome::handled);
    EXPECT_EQ(graphs->expressions, QStringList({"x^2", "a*f", "plot", "(x*x)", "sin(x) + 1"}));
    EXPECT_TRUE(actions.calls.isEmpty());
}

TEST_F(ConsoleLinksTest, PlotLinksOfEitherWrittenFormOpenTheSameGraph) {
    // Older documents encoded every non-ASCII letter; the writer now keeps letters of any script.
    const QString formula = QStringLiteral("sin(ω·x) − é");
    const QString link = consoleplots::plotLink(formula);
    EXPECT_TRUE(link.contains(QStringLiteral("ω"))) << link.toStdString();
    EXPECT_EQ(click(link), Outcome::handled);
    EXPECT_EQ(click(QStringLiteral("ostplot://plot?e=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(formula, {}, "-._~"))),
              Outcome::handled);
    EXPECT_EQ(graphs->expressions, QStringList({formula, formula}));
}

TEST_F(ConsoleLinksTest, OnlyWebAndMailAddressesLeaveTheConsole) {
    struct Case {
        const char* href;
        Outcome outcome;
    };
    const Case cases[] = {
        {"https://example.org/a?b=1", Outcome::openedExternally},
        {"http://example.org", Outcome::openedExternally},
        {"mailto:someone@example.org", Outcome::openedExternally},
        {"file:///etc/passwd", Outcome::ignored},
        {"file:///usr/share/applications/x.desktop", Outcome::ignored},
        {"javascript:alert(1)", Outcome::ignored},
        {"smb://host/share", Outcome::ignored},
        {"ostunknown://1", Outcome::ignored},
        {"relative/path", Outcome::ignored},
        {"", Outcome::ignored},
    };
    for (const Case& c : cases)
        EXPECT_EQ(click(QString::fromUtf8(c.href)), c.outcome) << c.href;
    QStringList opened;
    for (const QUrl& u : world.workspace->openedUrls)
        opened << u.toString();
    EXPECT_EQ(opened,
              QStringList({"https://example.org/a?b=1", "http://example.org", "mailto:someone@example.org"}));
    EXPECT_TRUE(world.workspace->openedFiles.isEmpty());
    EXPECT_TRUE(actions.calls.isEmpty());
}

TEST_F(ConsoleLinksTest, ImageClicksFollowTheirLinkOrEditTheBlock) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("ab"));
    QTextImageFormat linked;
    linked.setName(QStringLiteral("i1"));
    linked.setAnchor(true);
    linked.setAnchorHref(QStringLiteral("ostdel://1"));
    c.insertImage(linked);
    QTextImageFormat plain;
    plain.setName(QStringLiteral("i2"));
    c.insertImage(plain);

    EXPECT_EQ(ConsoleLinks::activateImage(&doc, 2, session, actions, world.workspace.get()),
              Outcome::handled);
    EXPECT_EQ(ConsoleLinks::activateImage(&doc, 3, session, actions, world.workspace.get()),
              Outcome::handled);
    EXPECT_EQ(ConsoleLinks::activateImage(&doc, 4, session, actions, world.workspace.get()),
              Outcome::ignored); // past the text
    EXPECT_EQ(ConsoleLinks::activateImage(&doc, -1, session, actions, world.workspace.get()),
              Outcome::ignored);
    EXPECT_EQ(actions.calls, QStringList({"delete 1", "editBlock 3"}));
}

TEST_F(ConsoleLinksTest, InsertionPointToggles) {
    std::optional<qsizetype> insert;
    std::optional<qsizetype> edit = 2;
    EXPECT_EQ(ConsoleLinks::consoleInsertHere(insert, edit, 1), QStringLiteral("＋"));
    EXPECT_EQ(insert, 1);
    EXPECT_FALSE(edit);
    EXPECT_EQ(ConsoleLinks::consoleInsertHere(insert, edit, 3), QStringLiteral("＋"));
    EXPECT_EQ(insert, 3);
    edit = 0;
    EXPECT_EQ(ConsoleLinks::consoleInsertHere(insert, edit, 3), QStringLiteral("›"));
    EXPECT_FALSE(insert);
    EXPECT_FALSE(edit);
}
