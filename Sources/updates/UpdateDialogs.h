#pragma once
// The update manager's questions, alerts and download window as widgets.
#include "updates/UpdatePrompts.h"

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
};

} // namespace tovrika
