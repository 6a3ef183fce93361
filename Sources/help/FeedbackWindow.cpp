#include "help/FeedbackWindow.h"
#include "help/FeedbackClient.h"
#include "platform/ApplicationHost.h"
#include "updates/UpdateNetwork.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace tovrika {

FeedbackPage::FeedbackPage(UpdateNetwork& network, FeedbackServices services, QWidget* parent)
    : QWidget(parent), email_(new QLineEdit(this)), text_(new QPlainTextEdit(this)),
      send_(new QPushButton(tr("Send"), this)), result_(new QLabel(this)), network_(network),
      services_(services) {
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

QScrollArea* FeedbackPage::makeFeedbackTab(UpdateNetwork& network, FeedbackServices services,
                                           QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new FeedbackPage(network, services));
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
    FeedbackClient::sendFeedback(network_, services_, email_->text(), message,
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

FeedbackWindow::FeedbackWindow(FeedbackServices services, platform::ApplicationHost* application)
    : services_(services), application_(application),
      network_(std::make_unique<UpdateNetwork>(services.scheduler)) {}

FeedbackWindow::~FeedbackWindow() {
    // Windows cannot be deleted once the application object is gone: leave them to the exit.
    if (QCoreApplication::instance()) delete window_.data();
}

void FeedbackWindow::show() {
    if (!window_) {
        window_ = new QWidget(nullptr, Qt::Window);
        window_->setWindowTitle(FeedbackPage::tr("Feedback"));
        auto* layout = new QVBoxLayout(window_.data());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(FeedbackPage::makeFeedbackTab(*network_, services_, window_.data()));
        window_->resize(600, 420);
    }
    if (application_) application_->activate();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace tovrika
