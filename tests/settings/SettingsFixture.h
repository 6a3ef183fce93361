#pragma once
// The shell's simulated world with a settings host standing in for the edition's delegate, and a
// speech-model store double.
#include "api/SpeechModels.h"
#include "app/AppSettingsHost.h"
#include "app/ApplicationDelegate.h"
#include "platform/NotificationCenter.h"
#include "settings/SettingsWindow.h"
#include "shell/ShellFixture.h"
#include "support/SettingsServicesOf.h"

#include <QSet>
#include <memory>

namespace tovrika::test {

// Records every applySetting; stores the flag unless the key is declined, in which case it only
// posts the change notification, as a service that asked the user and was refused does.
class RecordingSettingsHost : public ApplicationDelegate, public AppSettingsHost {
public:
    RecordingSettingsHost(Settings& settings, platform::NotificationCenter& notifications)
        : settings_(settings), notifications_(notifications) {}
    void applySetting(const QString& key, bool value) override {
        applied << QStringLiteral("%1=%2").arg(key, value ? "1" : "0");
        if (declined.contains(key)) {
            notifications_.post(Settings::changedNotification);
            return;
        }
        if (auto k = Settings::keyFromRaw(key)) settings_.set(value, *k);
    }
    void restartApp() override { ++restarts; }

    QStringList applied;
    QSet<QString> declined;
    int restarts = 0;

private:
    Settings& settings_;
    platform::NotificationCenter& notifications_;
};

class FakeSpeechModels : public SpeechModels {
public:
    QList<ModelInfo> catalogue = {{"tiny", 75000000},     {"base", 142000000},   {"small", 484000000},
                                  {"medium", 1530000000}, {"large", 3090000000}, {"english", 37000000}};
    QSet<QString> present = {"english"};
    bool downloading = false;
    QString downloadingName;
    Progress progress;
    Completion completion;
    int downloads = 0;
    int restarts = 0;
    int cancels = 0;

    QList<ModelInfo> models() override { return catalogue; }
    bool isAvailable(const QString& name) override { return present.contains(name); }
    bool isDownloading() override { return downloading; }
    void download(const QString& name, Progress p, Completion c) override {
        ++downloads;
        downloading = true;
        downloadingName = name;
        progress = std::move(p);
        completion = std::move(c);
    }
    void cancelDownload() override { ++cancels; }
    bool deleteModel(const QString& name) override { return present.remove(name); }
    void restartForModelChange() override { ++restarts; }

    // Ends the running download the way the store does: on the main queue, exactly once.
    void finish(bool ok) {
        downloading = false;
        if (ok) present.insert(downloadingName);
        completion(ok);
    }
};

class SettingsFixture : public ShellFixture {
protected:
    void SetUp() override { ShellFixture::SetUp(); }
    void TearDown() override {
        window_.reset();
        ShellFixture::TearDown();
    }

    void useSwitcher() { AppMode::overrideForTesting(true); }

    // The window made at the first use, over the model store and the recording taskbar, with the
    // recording host as its edition's.
    SettingsWindow& window() {
        if (!window_) {
            window_ = std::make_unique<SettingsWindow>(
                settings, installedSettingsServices(mainMenu), [] {}, modelStore);
            window_->setTaskbar(*features->taskbar);
            window_->setHost(&host);
        }
        window_->taskbarPage().imageChooser = [this] { return chooserAnswer; };
        return *window_;
    }
    // The window built and shown once, with the main queue drained.
    SettingsWindow& shown() {
        SettingsWindow& w = window();
        w.show();
        scheduler().runPending();
        return w;
    }
    // The registered checkbox keys of one page, in page order.
    static QStringList checkboxKeys(QWidget* page) {
        QStringList keys;
        for (QCheckBox* box : page->findChildren<QCheckBox*>())
            keys << box->objectName();
        return keys;
    }
    int posts() const { return postCount; }
    void countPosts() {
        world.notifications->addObserver(Settings::changedNotification,
                                         [this](const QVariantMap&) { ++postCount; });
    }

    Settings settings{*world.defaults, *world.notifications};
    RecordingSettingsHost host{settings, *world.notifications};
    std::shared_ptr<FakeSpeechModels> models = std::make_shared<FakeSpeechModels>();
    // What window() hands the window; a test sets it before the first use.
    SpeechModels* modelStore = models.get();
    QString chooserAnswer;
    int postCount = 0;

private:
    std::unique_ptr<SettingsWindow> window_;
};

} // namespace tovrika::test
