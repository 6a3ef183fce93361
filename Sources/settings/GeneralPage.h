#pragma once
// The General page: language, dictation and the Windows habits (full suite) or the layout switching
// and menu-bar icon (switcher), then login, updates and, in the switcher, the way to the full suite.
#include "settings/DictationModelRow.h"
#include "settings/LanguageRow.h"

#include <QObject>
#include <functional>

class QVBoxLayout;
class QWidget;

namespace tovrika {

namespace platform {
class EventTaps;
class Workspace;
} // namespace platform

class Settings;
class AppSettingsHost;
class SettingsCheckboxes;
class SpeechModels;

class GeneralPage : public QObject {
public:
    static constexpr const char* productPage = "https://kolbar.example/tovrika/";

    // `workspace` opens the product page; `taps` (none: the Fn remap rows are off) apply the remaps.
    GeneralPage(Settings& settings, SettingsCheckboxes& checks, AppSettingsHost& host,
                std::function<void()> checkForUpdates, SpeechModels* speechModels,
                platform::Workspace& workspace, const platform::EventTaps* taps)
        : checks_(checks), workspace_(workspace), taps_(taps), checkForUpdates_(std::move(checkForUpdates)),
          language_(settings, host), dictationModel_(settings, speechModels) {}

    QWidget* make();
    void openTovrikaPage();
    LanguageRow& language() { return language_; }
    DictationModelRow& dictationModel() { return dictationModel_; }

private:
    void addDictation(QVBoxLayout* stack);
    void addWindowsHabits(QVBoxLayout* stack);
    void addLayoutSwitching(QVBoxLayout* stack);
    void addOther(QVBoxLayout* stack);
    void addFullSuitePointer(QVBoxLayout* stack);

    SettingsCheckboxes& checks_;
    platform::Workspace& workspace_;
    const platform::EventTaps* taps_;
    std::function<void()> checkForUpdates_;
    LanguageRow language_;
    DictationModelRow dictationModel_;
};

} // namespace tovrika
