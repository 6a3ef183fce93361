#pragma once
// The update manager's questions, alerts and download window as widgets.
#include "updates/UpdatePrompts.h"

#include <memory>

class QMessageBox;

namespace tovrika {

class UpdateManager;

class UpdateDialogs : public UpdatePrompts {
public:
    // Gives the update manager these dialogs. Call once before start() or checkNow().
    static void install(UpdateManager& manager);

    Choice offerDownload(const QString& title, const QString& text, bool allowSkip) override;
    Choice offerInstall(const QString& title, const QString& text) override;
    void alert(const QString& title, const QString& text) override;
    std::unique_ptr<UpdateProgress> showProgress(const QString& version,
                                                 std::function<void()> onCancel) override;

    // A box with the product's name as its window title, at least as wide as that title needs in a
    // title bar, so the window manager does not elide it.
    static std::unique_ptr<QMessageBox> makeBox(const QString& title, const QString& body);
    // What a title bar needs beside the title: the window manager's icon and buttons.
    static constexpr int titleBarExtras = 160;
};

} // namespace tovrika
