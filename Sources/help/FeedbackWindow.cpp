#include "help/FeedbackWindow.h"
#include "help/FeedbackClient.h"
#include "platform/ApplicationHost.h"
#include "platform/Services.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>
#include <mutex>

namespace tovrika {

FeedbackPage::FeedbackPage(QWidget* parent)
    : QWidget(parent), email_(new QLineEdit(this)), text_(new QPlainTextEdit(this)),
      send_(new QPushButton(tr("Send"), this)), result_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 20);
    layout->setSpacing(8);

    auto* header = new QLabel(tr("Feedback"), this);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(15);
    header->setFont(headerFont);
    auto* hint = new QLabel(
        tr("Tell us what is broken or what you miss. If you leave an e-mail, we will reply."), this);
    hint->setWordWrap(true);

    email_->setPlaceholderText(tr("Your e-mail (optional)"));
    email_->setFixedWidth(320);
    QFont textFont = text_->font();
    textFont.setPointSizeF(12);
    text_->setFont(textFont);
    text_->setFixedSize(520, 180);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    result_->setWordWrap(true);
    QFont resultFont = result_->font();
    resultFont.setPointSizeF(11);
    result_->setFont(resultFont);
    result_->setForegroundRole(QPalette::PlaceholderText);
    connect(send_, &QPushButton::clicked, this, &FeedbackPage::sendFeedbackClicked);

    layout->addWidget(header);
    layout->addWidget(hint);
    layout->addWidget(email_, 0, Qt::AlignLeft);
    layout->addWidget(text_, 0, Qt::AlignLeft);
    layout->addWidget(send_, 0, Qt::AlignLeft);
    layout->addWidget(result_);
    layout->addStretch();
}

QScrollArea* FeedbackPage::makeFeedbackTab(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new FeedbackPage());
    return scroll;
}

void FeedbackPage::sendFeedbackClicked() {
    const QString message = text_->toPlainText().trimmed();
    if (message.isEmpty()) {
        result_->setText(tr("Write a message first."));
        return;
    }
    result_->setText(tr("Sending…"));
    QPointer<FeedbackPage> self(this);
    FeedbackClient::sendFeedback(email_->text(), message,
                                 [self](std::optional<FeedbackClient::Failure> failure) {
                                     if (!self) return;
                                     if (failure) {
                                         self->result_->setText(failure->message());
                                         return;
                                     }
                                     self->result_->setText(tr("Thank you! The message has been sent."));
                                     self->text_->clear();
                                 });
}

namespace {
// A plain pointer: the window must not be destroyed after the application object at exit.
QPointer<QWidget>& windowSlot() {
    static QPointer<QWidget> slot;
    return slot;
}
} // namespace

void FeedbackWindow::showShared() {
    static std::once_flag hookOnce;
    std::call_once(hookOnce, [] { platform::services().addResetHook([] { delete windowSlot().data(); }); });
    auto& slot = windowSlot();
    if (!slot) {
        slot = new QWidget(nullptr, Qt::Window);
        slot->setWindowTitle(FeedbackPage::tr("Feedback"));
        auto* layout = new QVBoxLayout(slot.data());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(FeedbackPage::makeFeedbackTab(slot.data()));
        slot->resize(600, 420);
    }
    if (auto* app = platform::services().find<platform::ApplicationHost>()) app->activate();
    slot->show();
    slot->raise();
    slot->activateWindow();
}

QWidget* FeedbackWindow::sharedWindow() {
    return windowSlot().data();
}

} // namespace tovrika
