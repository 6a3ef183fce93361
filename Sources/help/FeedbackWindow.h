#pragma once
// The feedback form: a page the settings window shows as its Feedback tab, and a small window of its
// own for callers without the settings window.
#include "help/FeedbackClient.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace tovrika {

namespace platform {
class ApplicationHost;
}

class UpdateNetwork;

class FeedbackPage : public QWidget {
    Q_OBJECT
public:
    // Sends over `network`, which outlives the page: a message on its way still reaches the server
    // when the page is closed.
    FeedbackPage(UpdateNetwork& network, FeedbackServices services, QWidget* parent = nullptr);

    // The page wrapped in a scroll area, ready to be a tab.
    static QScrollArea* makeFeedbackTab(UpdateNetwork& network, FeedbackServices services,
                                        QWidget* parent = nullptr);

    void sendFeedbackClicked();

    QLineEdit* feedbackEmailField() const { return email_; }
    QPlainTextEdit* feedbackTextView() const { return text_; }
    QLabel* feedbackResultLabel() const { return result_; }
    QPushButton* sendButton() const { return send_; }

private:
    QLineEdit* email_;
    QPlainTextEdit* text_;
    QPushButton* send_;
    QLabel* result_;
    UpdateNetwork& network_;
    FeedbackServices services_;
};

class FeedbackWindow {
public:
    // Without an application host the window is shown without bringing the application forward.
    FeedbackWindow(FeedbackServices services, platform::ApplicationHost* application);
    ~FeedbackWindow();
    FeedbackWindow(const FeedbackWindow&) = delete;
    FeedbackWindow& operator=(const FeedbackWindow&) = delete;
    // Creates the window once, then shows and fronts it; its texts stay while it is closed.
    void show();
    QWidget* window() const { return window_.data(); } // null before the first show()

private:
    FeedbackServices services_;
    platform::ApplicationHost* application_;
    std::unique_ptr<UpdateNetwork> network_;
    QPointer<QWidget> window_;
};

} // namespace tovrika
