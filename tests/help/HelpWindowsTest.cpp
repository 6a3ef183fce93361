// The help window and the feedback form.
#include "help/FeedbackClient.h"
#include "help/FeedbackWindow.h"
#include "help/HelpWindow.h"
#include "platform/sim/SimEventTaps.h"
#include "support/ForeignTerms.h"
#include "ui/MainMenu.h"
#include "updates/UpdatesFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

using namespace tovrika;

namespace {
QStringList tabTitles(const HelpWindowController& w) {
    QStringList out;
    for (int i = 0; i < w.tabs()->count(); ++i)
        out.append(w.tabs()->tabText(i));
    return out;
}
QStringList titles(const QList<HelpSection>& sections) {
    QStringList out;
    for (const HelpSection& s : sections)
        out.append(s.title);
    return out;
}
bool hasCyrillic(const QString& s) {
    return std::any_of(s.begin(), s.end(),
                       [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}
} // namespace

class HelpWindowTest : public test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        world.bundle->set("/Applications/Tovrika.app", QVariantMap{{"CFBundleShortVersionString", "1.4"}});
    }
    void languages(QStringList langs) { world.defaults->set("AppleLanguages", QVariant(langs).toList()); }
    bool ru() const { return HelpWindowController::ru(world.defaults.get()); }
    QString version() const { return HelpWindowController::version(world.bundle.get()); }
    HelpServices services() {
        return {mainMenu, world.defaults.get(), world.bundle.get(), world.application.get()};
    }
    MainMenu mainMenu;
};

TEST_F(HelpWindowTest, LanguageFollowsTheFirstPreferredLanguage) {
    struct Case {
        QStringList langs;
        bool russian;
    } cases[] = {
        {{"ru-RU", "en"}, true}, {{"ru"}, true},  {{"RU_ru"}, true},        {{"en-GB", "ru"}, false},
        {{"uk-UA"}, false},      {{"rue"}, true}, {{"de", "ru-RU"}, false},
    };
    for (const Case& c : cases) {
        languages(c.langs);
        EXPECT_EQ(ru(), c.russian) << c.langs.join(",").toStdString();
        HelpWindowController w{mainMenu, world.defaults.get(), world.bundle.get()};
        const QStringList tabs = tabTitles(w);
        if (c.russian) {
            EXPECT_EQ(w.windowTitle(), "Ostrevan Tovrika — Помощь");
            EXPECT_EQ(tabs, (QStringList{"О программе", "Помощь", "Разработчикам", "Правовая информация"}));
        } else {
            EXPECT_EQ(w.windowTitle(), "Ostrevan Tovrika — Help");
            EXPECT_EQ(tabs, (QStringList{"About", "Help", "Developers", "Legal"}));
        }
        // Every text of every tab is in the chosen language.
        for (int i = 0; i < w.tabs()->count(); ++i) {
            auto* view = qobject_cast<QTextBrowser*>(w.tabs()->widget(i));
            ASSERT_NE(view, nullptr);
            const QString text = view->toPlainText();
            EXPECT_FALSE(text.isEmpty());
            if (c.russian)
                EXPECT_TRUE(hasCyrillic(text)) << tabs[i].toStdString();
            else
                EXPECT_FALSE(hasCyrillic(text)) << tabs[i].toStdString();
        }
    }
}

TEST_F(HelpWindowTest, SectionsPerLanguage) {
    languages({"en"});
    EXPECT_EQ(titles(HelpWindowController::helpSections(ru())),
              (QStringList{"Permissions", "Hotkeys", "Taskbar & Start menu", "Calculator"}));
    EXPECT_EQ(titles(HelpWindowController::devSections(ru())),
              (QStringList{"Can other apps’ menu-bar icons be moved into our tray?",
                           "What is actually possible", "Recommendation", "Build & signing note"}));
    EXPECT_EQ(titles(HelpWindowController::aboutSections(ru(), version())),
              (QStringList{"Ostrevan Tovrika 1.4", "Features", "Author"}));
    EXPECT_FALSE(HelpWindowController::helpSections(ru())[1].body.contains("Super+ё"));
    languages({"ru"});
    EXPECT_EQ(titles(HelpWindowController::helpSections(ru())),
              (QStringList{"Первый запуск — разрешения", "Горячие клавиши", "Панель задач и «Пуск»",
                           "Автопереключение раскладки", "Калькулятор"}));
    EXPECT_EQ(HelpWindowController::devSections(ru()).size(), 6);
    EXPECT_EQ(titles(HelpWindowController::aboutSections(ru(), version())),
              (QStringList{"Ostrevan Tovrika 1.4", "Что умеет", "Автор и связь"}));
    EXPECT_TRUE(HelpWindowController::helpSections(ru())[1].body.contains("Super+ё"));
}

// The texts send a user to what this desktop has, never to the other system's settings panes.
TEST_F(HelpWindowTest, NoTabNamesTheOtherSystem) {
    for (const char* language : {"en", "ru"}) {
        languages({language});
        for (const auto& tab :
             {HelpWindowController::aboutSections(ru(), version()), HelpWindowController::helpSections(ru()),
              HelpWindowController::devSections(ru()), HelpWindowController::legalSections(ru())})
            for (const HelpSection& section : tab)
                for (const QString& text : {section.title, section.body})
                    EXPECT_EQ(test::foreignTerms(text), QStringList())
                        << language << ": " << text.toStdString();
    }
}

TEST_F(HelpWindowTest, VersionFallsBackToAQuestionMark) {
    languages({"en"});
    world.bundle->set("/Applications/Tovrika.app", QVariantMap{{"CFBundleShortVersionString", 2}});
    EXPECT_EQ(HelpWindowController::aboutSections(ru(), version()).first().title, "Ostrevan Tovrika ?");
    world.bundle->set("", std::nullopt);
    EXPECT_EQ(version(), "?");
}

TEST_F(HelpWindowTest, ComposeFormatsTitlesAndBodies) {
    QTextDocument empty;
    HelpWindowController::compose({}, &empty);
    EXPECT_TRUE(empty.toPlainText().isEmpty());

    QTextDocument doc;
    HelpWindowController::compose({{"Title", "First line\n• bullet"}, {"", "Body only"}}, &doc);
    QStringList paragraphs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        paragraphs.append(b.text());
    EXPECT_EQ(paragraphs, (QStringList{"Title", "First line", "• bullet", "Body only"}));

    QTextBlock title = doc.begin();
    QTextCharFormat titleChars = title.begin().fragment().charFormat();
    EXPECT_EQ(titleChars.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(titleChars.fontPointSize(), 15);
    EXPECT_DOUBLE_EQ(title.blockFormat().topMargin(), 14);
    EXPECT_DOUBLE_EQ(title.blockFormat().bottomMargin(), 6);
    for (QTextBlock b = title.next(); b.isValid(); b = b.next()) {
        QTextCharFormat chars = b.begin().fragment().charFormat();
        EXPECT_NE(chars.fontWeight(), QFont::Bold) << b.text().toStdString();
        EXPECT_DOUBLE_EQ(chars.fontPointSize(), 13) << b.text().toStdString();
        EXPECT_DOUBLE_EQ(b.blockFormat().bottomMargin(), 8);
        EXPECT_DOUBLE_EQ(b.blockFormat().lineHeight(), 2);
        EXPECT_EQ(b.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
    }
}

TEST_F(HelpWindowTest, ShownAgainItIsTheSameWindowInItsFirstLanguage) {
    languages({"ru-RU"});
    HelpWindow help{services()};
    help.show();
    HelpWindowController* first = help.controller();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(680, 580));
    first->close();
    languages({"en"});
    help.show();
    EXPECT_EQ(help.controller(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->tabs()->tabText(0), "О программе");
    EXPECT_EQ(world.application->activations, 2);
}

// Help → About listed the copy keys' remap, which the settings show as not available on this
// desktop, where programs take Ctrl themselves: the help window, given the event taps as the suite
// gives them, lists the remap only where the taps make it.
TEST_F(HelpWindowTest, TheCopyKeysAreListedOnlyWhereTheyAreRemapped) {
    struct NoRemaps : platform::sim::SimEventTaps {
        using SimEventTaps::SimEventTaps;
        bool remapsFnAndCommandKeys() const override { return false; }
    };
    NoRemaps x11(world.permissions.get());
    for (const char* language : {"en", "ru"})
        for (const platform::EventTaps* taps :
             {static_cast<const platform::EventTaps*>(&x11),
              static_cast<const platform::EventTaps*>(world.eventTaps.get())}) {
            const bool remapped = taps->remapsFnAndCommandKeys();
            SCOPED_TRACE(std::string(language) + (remapped ? " remapped" : " not remapped"));
            languages({language});
            HelpServices given = services();
            given.eventTaps = taps;
            HelpWindow help{given};
            help.show();
            for (int tab : {0, 1}) {
                const QString text =
                    qobject_cast<QTextBrowser*>(help.controller()->tabs()->widget(tab))->toPlainText();
                EXPECT_EQ(text.contains(QStringLiteral("Ctrl-C / V / X")) ||
                              text.contains(QStringLiteral("Ctrl+C / V / X")),
                          remapped)
                    << tab;
                EXPECT_TRUE(text.contains(QStringLiteral("Super+Shift"))) << tab;
            }
            help.controller()->close();
        }
}

TEST_F(HelpWindowTest, ResizingRewrapsTheText) {
    languages({"en"});
    HelpWindowController w{mainMenu, world.defaults.get(), world.bundle.get()};
    w.show();
    w.tabs()->setCurrentIndex(1);
    auto* view = qobject_cast<QTextBrowser*>(w.tabs()->widget(1));
    QApplication::processEvents();
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0) << "the text opens at its top";
    const double wideHeight = view->document()->size().height();
    w.resize(360, 580);
    QApplication::processEvents();
    EXPECT_GT(view->document()->size().height(), wideHeight * 1.3);
    EXPECT_LE(view->document()->textWidth(), view->viewport()->width());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

// --- Feedback form -----------------------------------------------------------------------------

class FeedbackPageTest : public test::UpdatesFixture {};

TEST_F(FeedbackPageTest, BlankMessageIsRefusedLocally) {
    FeedbackPage page{network, {scheduler(), world.bundle.get(), world.defaults.get()}};
    page.feedbackTextView()->setPlainText("  \n\t \n");
    page.sendButton()->click();
    EXPECT_EQ(page.feedbackResultLabel()->text(), "Write a message first.");
    settle(100);
    EXPECT_TRUE(server->requests.isEmpty());
}

TEST_F(FeedbackPageTest, SuccessEmptiesTheMessageAndKeepsTheEmail) {
    server->route("/api/feedback", {200, "application/json", "{}"});
    FeedbackPage page{network, {scheduler(), world.bundle.get(), world.defaults.get()}};
    EXPECT_EQ(page.feedbackEmailField()->placeholderText(), "Your e-mail (optional)");
    page.feedbackEmailField()->setText("  me@example.org\t");
    page.feedbackTextView()->setPlainText("The clock is wrong.");
    page.sendButton()->click();
    EXPECT_EQ(page.feedbackResultLabel()->text(), "Sending…");
    ASSERT_TRUE(pumpUntil([&] { return page.feedbackResultLabel()->text() != "Sending…"; }));
    EXPECT_EQ(page.feedbackResultLabel()->text(), "Thank you! The message has been sent.");
    EXPECT_TRUE(page.feedbackTextView()->toPlainText().isEmpty());
    EXPECT_EQ(page.feedbackEmailField()->text(), "  me@example.org\t");
}

TEST_F(FeedbackPageTest, ServerFailureKeepsTheMessage) {
    server->route("/api/feedback", {500, "application/json", "{}"});
    FeedbackPage page{network, {scheduler(), world.bundle.get(), world.defaults.get()}};
    page.feedbackTextView()->setPlainText("Please add a dark theme.");
    page.sendButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return page.feedbackResultLabel()->text() != "Sending…"; }));
    EXPECT_EQ(page.feedbackResultLabel()->text(),
              "The server did not accept the message. Please try again later.");
    EXPECT_EQ(page.feedbackTextView()->toPlainText(), "Please add a dark theme.");
    server->route("/api/feedback", {400, "application/json", R"({"error":"bad_email"})"});
    page.sendButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return page.feedbackResultLabel()->text() == "Check the e-mail address."; }));
}

TEST_F(FeedbackPageTest, APageClosedDuringTheRequestIsLeftAlone) {
    server->route("/api/feedback", {200, "application/json", "{}"});
    auto page = std::make_unique<FeedbackPage>(
        network, FeedbackServices{scheduler(), world.bundle.get(), world.defaults.get()});
    page->feedbackTextView()->setPlainText("hello");
    page->sendButton()->click();
    page.reset();
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/api/feedback") == 1; }));
    // The answer arrives with no page left to show it.
    settle(300);
    EXPECT_EQ(server->requestsFor("/api/feedback"), 1);
}
