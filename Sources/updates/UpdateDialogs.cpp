#include "updates/UpdateDialogs.h"
#include "updates/UpdateFeed.h"
#include "updates/UpdateManager.h"
#include "updates/UpdateProgressWindow.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace tovrika {
namespace {

QString text(const char* source) {
    return QCoreApplication::translate("tovrika::UpdateManager", source);
}

UpdatePrompts::Choice ask(const QString& title, const QString& body, const QString& acceptTitle,
                          bool allowSkip) {
    const auto box = UpdateDialogs::makeBox(title, body);
    QPushButton* accept = box->addButton(acceptTitle, QMessageBox::AcceptRole);
    box->addButton(text("Later"), QMessageBox::RejectRole);
    QPushButton* skip =
        allowSkip ? box->addButton(text("Skip this version"), QMessageBox::DestructiveRole) : nullptr;
    box->setDefaultButton(accept);
    box->exec();
    if (box->clickedButton() == accept) return UpdatePrompts::Choice::accept;
    if (skip && box->clickedButton() == skip) return UpdatePrompts::Choice::skip;
    return UpdatePrompts::Choice::later;
}

// Closing is deferred: Cancel in the window itself ends the download that owns this handle.
class ProgressHandle : public UpdateProgress {
public:
    explicit ProgressHandle(UpdateProgressWindow* window) : window_(window) {}
    ~ProgressHandle() override {
        if (!window_) return;
        window_->hide();
        window_->deleteLater();
    }
    void setFraction(double fraction) override {
        if (window_) window_->setFraction(fraction);
    }
    void setInstalling() override {
        if (window_) window_->setInstalling();
    }
    void bringToFront() override {
        if (!window_) return;
        window_->show();
        window_->raise();
        window_->activateWindow();
    }

private:
    QPointer<UpdateProgressWindow> window_;
};

} // namespace

void UpdateDialogs::install(UpdateManager& manager) {
    manager.setPrompts(std::make_shared<UpdateDialogs>());
}

UpdatePrompts::Choice UpdateDialogs::offerDownload(const QString& title, const QString& body,
                                                   bool allowSkip) {
    return ask(title, body, text("Update"), allowSkip);
}

UpdatePrompts::Choice UpdateDialogs::offerInstall(const QString& title, const QString& body) {
    return ask(title, body, text("Install now"), true);
}

std::unique_ptr<QMessageBox> UpdateDialogs::makeBox(const QString& title, const QString& body) {
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(UpdateFeed::productName());
    box->setText(title);
    box->setInformativeText(body);
    // A message box sizes itself by its texts only; a spacer across its grid holds the title's width.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + titleBarExtras;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    return box;
}

void UpdateDialogs::alert(const QString& title, const QString& body) {
    const auto box = makeBox(title, body);
    box->addButton(text("OK"), QMessageBox::AcceptRole);
    box->exec();
}

std::unique_ptr<UpdateProgress> UpdateDialogs::showProgress(const QString& version,
                                                            std::function<void()> onCancel) {
    auto* window = new UpdateProgressWindow(version, std::move(onCancel));
    return std::make_unique<ProgressHandle>(window);
}

} // namespace tovrika
