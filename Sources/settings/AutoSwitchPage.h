#pragma once
// The Keyboard auto-switch page: the switch itself and the three word lists it obeys.
#include <QObject>
#include <memory>
#include <vector>

class QWidget;

namespace tovrika {

class Settings;
class SettingsCheckboxes;
class WordListEditor;

class AutoSwitchPage : public QObject {
public:
    AutoSwitchPage(Settings& settings, SettingsCheckboxes& checks);
    ~AutoSwitchPage() override;

    QWidget* make();
    const std::vector<std::unique_ptr<WordListEditor>>& wordEditors() const { return wordEditors_; }

private:
    Settings& settings_;
    SettingsCheckboxes& checks_;
    std::vector<std::unique_ptr<WordListEditor>> wordEditors_;
};

} // namespace tovrika
