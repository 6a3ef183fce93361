#pragma once
// The feedback form: a page the settings window shows as its Feedback tab, and a small window of its
// own for callers without the settings window.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace tovrika {

class FeedbackPage : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackPage(QWidget* parent = nullptr);

    // The page wrapped in a scroll area, ready to be a tab.
    static QScrollArea* makeFeedbackTab(QWidget* parent = nullptr);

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
};

class FeedbackWindow {
public:
    FeedbackWindow() = delete;
    // Creates the window once, then shows and fronts it; its texts stay while it is closed.
    static void showShared();
    static QWidget* sharedWindow(); // null before the first showShared()
};

} // namespace tovrika
