#include "app/FeedbackClient.h"
#include "app/FeedbackWindow.h"
#include "app/HelpWindow.h"
#include "app/UpdateDialogs.h"
#include "app/UpdateProgressWindow.h"
#include "app/UpdatesFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTranslator>

#include "support/TestPaths.h"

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
        EXPECT_EQ(HelpWindowController::ru(), c.russian) << c.langs.join(",").toStdString();
        HelpWindowController w;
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
    EXPECT_EQ(titles(HelpWindowController::helpSections()),
              (QStringList{"Permissions", "Hotkeys", "Taskbar & Start menu", "Calculator"}));
    EXPECT_EQ(titles(HelpWindowController::devSections()),
              (QStringList{"Can other apps’ menu-bar icons be moved into our tray?",
                           "What is actually possible", "Recommendation", "Build & signing note"}));
    EXPECT_EQ(titles(HelpWindowController::aboutSections()),
              (QStringList{"Ostrevan Tovrika 1.4", "Features", "Author"}));
    EXPECT_FALSE(HelpWindowController::helpSections()[1].body.contains("Super+ё"));
    languages({"ru"});
    EXPECT_EQ(titles(HelpWindowController::helpSections()),
              (QStringList{"Первый запуск — разрешения", "Горячие клавиши", "Панель задач и «Пуск»",
                           "Автопереключение раскладки", "Калькулятор"}));
    EXPECT_EQ(HelpWindowController::devSections().size(), 6);
    EXPECT_EQ(titles(HelpWindowController::aboutSections()),
              (QStringList{"Ostrevan Tovrika 1.4", "Что умеет", "Автор и связь"}));
    EXPECT_TRUE(HelpWindowController::helpSections()[1].body.contains("Super+ё"));
}

TEST_F(HelpWindowTest, VersionFallsBackToAQuestionMark) {
    languages({"en"});
    world.bundle->set("/Applications/Tovrika.app", QVariantMap{{"CFBundleShortVersionString", 2}});
    EXPECT_EQ(HelpWindowController::aboutSections().first().title, "Ostrevan Tovrika ?");
    world.bundle->set("", std::nullopt);
    EXPECT_EQ(HelpWindowController::version(), "?");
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
    HelpWindowController::showShared();
    HelpWindowController* first = HelpWindowController::sharedController();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(680, 580));
    first->close();
    languages({"en"});
    HelpWindowController::showShared();
    EXPECT_EQ(HelpWindowController::sharedController(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->tabs()->tabText(0), "О программе");
    EXPECT_EQ(world.application->activations, 2);
}

TEST_F(HelpWindowTest, ResizingRewrapsTheText) {
    languages({"en"});
    HelpWindowController w;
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

// --- Download window ---------------------------------------------------------------------------

class UpdateWindowTest : public test::SimFixture {};

TEST_F(UpdateWindowTest, DownloadWindowTextsBarAndCancel) {
    int cancels = 0;
    UpdateProgressWindow w("2.0", [&] { ++cancels; });
    EXPECT_EQ(w.windowTitle(), "Software Update");
    EXPECT_EQ(w.label()->text(), "Downloading Ostrevan Tovrika 2.0…");
    EXPECT_EQ(w.size(), QSize(380, 120));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w.bar()->value(), 0);
    w.setFraction(0.5);
    EXPECT_EQ(w.bar()->value(), w.bar()->maximum() / 2);
    w.setFraction(7);
    EXPECT_EQ(w.bar()->value(), w.bar()->maximum());
    w.show();
    EXPECT_FALSE(w.close()) << "a window manager's close button does not lose the download";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(cancels, 0);
    w.cancelButton()->click();
    EXPECT_EQ(cancels, 1);
    w.setInstalling();
    EXPECT_EQ(w.label()->text(), "Opening the installer…");
    EXPECT_EQ(w.bar()->maximum(), 0) << "indeterminate";
    EXPECT_FALSE(w.cancelButton()->isEnabled());
    w.setFraction(0.2); // a late progress report leaves the busy bar alone
    EXPECT_EQ(w.bar()->maximum(), 0);
}

TEST_F(UpdateWindowTest, CancelInTheWindowMayEndItsOwnHandle) {
    UpdateDialogs dialogs;
    std::unique_ptr<UpdateProgress> handle;
    handle = dialogs.showProgress("2.0", [&] { handle.reset(); });
    handle->bringToFront();
    QApplication::processEvents();
    UpdateProgressWindow* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<UpdateProgressWindow*>(w)) window = p;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QPointer<UpdateProgressWindow> guard(window);
    window->cancelButton()->click();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

// --- Feedback form -----------------------------------------------------------------------------

class FeedbackPageTest : public test::UpdatesFixture {};

TEST_F(FeedbackPageTest, BlankMessageIsRefusedLocally) {
    FeedbackPage page;
    page.feedbackTextView()->setPlainText("  \n\t \n");
    page.sendButton()->click();
    EXPECT_EQ(page.feedbackResultLabel()->text(), "Write a message first.");
    settle(100);
    EXPECT_TRUE(server->requests.isEmpty());
}

TEST_F(FeedbackPageTest, SuccessEmptiesTheMessageAndKeepsTheEmail) {
    server->route("/api/feedback", {200, "application/json", "{}"});
    FeedbackPage page;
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
    FeedbackPage page;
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
    auto page = std::make_unique<FeedbackPage>();
    page->feedbackTextView()->setPlainText("hello");
    page->sendButton()->click();
    page.reset();
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/api/feedback") == 1; }));
    // The answer arrives with no page left to show it.
    settle(300);
    EXPECT_EQ(server->requestsFor("/api/feedback"), 1);
}

// Under the Russian table the update texts are Russian; the product name and version stay as they are.
TEST_F(UpdateWindowTest, RussianTableCoversTheUpdateTexts) {
    QTranslator russian;
    ASSERT_TRUE(russian.load("tovrika_ru", test::bundlesDir() + "/../translations"));
    QCoreApplication::installTranslator(&russian);
    UpdateProgressWindow w("2.0", [] {});
    EXPECT_EQ(w.windowTitle(), "Обновление программы");
    EXPECT_EQ(w.label()->text(), "Загрузка Ostrevan Tovrika 2.0…");
    EXPECT_EQ(FeedbackClient::Failure{QString("bad_email")}.message(), "Проверьте адрес электронной почты.");
    EXPECT_EQ(UpdateManager::tr("%1 %2 is available").arg("Quorrin", "2.1"), "Доступна версия Quorrin 2.1");
    FeedbackPage page;
    EXPECT_EQ(page.sendButton()->text(), "Отправить");
    QCoreApplication::removeTranslator(&russian);
}
