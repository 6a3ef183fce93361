// The download window and the update texts under the Russian table.
#include "help/FeedbackClient.h"
#include "help/FeedbackWindow.h"
#include "updates/UpdateDialogs.h"
#include "updates/UpdateNetwork.h"
#include "updates/UpdateProgressWindow.h"
#include "updates/UpdatesFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTranslator>

#include "support/TestPaths.h"

using namespace tovrika;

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

// The window manager draws the product's name in the title bar; a box narrower than that elides it.
TEST_F(UpdateWindowTest, AlertsAreWideEnoughForTheirWindowTitle) {
    for (const auto& [title, body] :
         {std::pair{"You’re up to date", "Ostrevan Tovrika 1.0 is the latest version."},
          std::pair{"Update failed", "OK"}}) {
        const auto box = UpdateDialogs::makeBox(QString::fromUtf8(title), QString::fromUtf8(body));
        box->addButton("OK", QMessageBox::AcceptRole);
        box->show();
        QFont titleFont = box->font();
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle());
        EXPECT_EQ(box->windowTitle(), "Ostrevan Tovrika");
        EXPECT_GE(box->width(), titleWidth + UpdateDialogs::titleBarExtras) << title;
        box->hide();
    }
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

// Under the Russian table the update texts are Russian; the product name and version stay as they are.
TEST_F(UpdateWindowTest, RussianTableCoversTheUpdateTexts) {
    QTranslator russian;
    ASSERT_TRUE(russian.load("tovrika_ru", test::bundlesDir() + "/../translations"));
    QCoreApplication::installTranslator(&russian);
    UpdateProgressWindow w("2.0", [] {});
    EXPECT_EQ(w.windowTitle(), "Обновление программы");
    EXPECT_EQ(w.label()->text(), "Загрузка Ostrevan Tovrika 2.0…");
    EXPECT_EQ((FeedbackClient::Failure{QString("bad_email"), {}}.message()),
              "Проверьте адрес электронной почты.");
    EXPECT_EQ(UpdateManager::tr("%1 %2 is available").arg("Quorrin", "2.1"), "Доступна версия Quorrin 2.1");
    UpdateNetwork network{*world.scheduler};
    FeedbackPage page{network, {scheduler(), world.bundle.get(), world.defaults.get()}};
    EXPECT_EQ(page.sendButton()->text(), "Отправить");
    QCoreApplication::removeTranslator(&russian);
}
