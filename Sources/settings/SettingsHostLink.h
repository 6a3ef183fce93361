#pragma once
// The edition's settings host as the settings window's parts reach it. The delegate that is the
// host is made after the window, so the composition root connects it once both exist; until then
// (and in a window without an edition) nothing is applied.
#include "app/AppSettingsHost.h"

namespace tovrika {

class SettingsHostLink : public AppSettingsHost {
public:
    void connect(AppSettingsHost* host) { host_ = host; }
    AppSettingsHost* host() const { return host_; }
    void applySetting(const QString& key, bool value) override {
        if (host_) host_->applySetting(key, value);
    }
    void restartApp() override {
        if (host_) host_->restartApp();
    }

private:
    AppSettingsHost* host_ = nullptr;
};

} // namespace tovrika
