#pragma once
// What the update manager shows the user: modal questions and alerts, and the download window. The
// widgets implement it (UpdateDialogs); tests answer with a script.
#include <QString>
#include <functional>
#include <memory>

namespace tovrika {

class UpdateProgress {
public:
    virtual ~UpdateProgress() = default; // closes the window
    virtual void setFraction(double fraction) = 0;
    // The installer is being opened: the bar turns indeterminate and Cancel is disabled.
    virtual void setInstalling() = 0;
    virtual void bringToFront() = 0;
};

class UpdatePrompts {
public:
    enum class Choice { accept, later, skip };
    virtual ~UpdatePrompts() = default;
    // "Update" / "Later" and, when `allowSkip`, "Skip this version".
    virtual Choice offerDownload(const QString& title, const QString& text, bool allowSkip) = 0;
    // "Install now" / "Later" / "Skip this version".
    virtual Choice offerInstall(const QString& title, const QString& text) = 0;
    virtual void alert(const QString& title, const QString& text) = 0;
    // The download window of `version`; `onCancel` runs when the user presses Cancel.
    virtual std::unique_ptr<UpdateProgress> showProgress(const QString& version,
                                                         std::function<void()> onCancel) = 0;
};

} // namespace tovrika
