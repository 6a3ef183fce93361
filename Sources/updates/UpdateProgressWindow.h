#pragma once
// The download window of an update the user asked for.
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tovrika {

class UpdateProgressWindow : public QWidget {
    Q_OBJECT
public:
    UpdateProgressWindow(const QString& version, std::function<void()> onCancel);

    void setFraction(double fraction);
    void setInstalling();

    QLabel* label() const { return label_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancelButton_; }

protected:
    // The window has no close button of its own; Cancel is the way out.
    void closeEvent(QCloseEvent* event) override;

private:
    void cancelClicked();

    QProgressBar* bar_;
    QLabel* label_;
    QPushButton* cancelButton_;
    std::function<void()> onCancel_;
};

} // namespace tovrika
