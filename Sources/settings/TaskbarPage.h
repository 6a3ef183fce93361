#pragma once
// The Ostrevan Taskbar page: the taskbar switch, the options that only apply while it is on, its
// height and its start button's icon.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSlider>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace tovrika {

namespace platform {
class Processes;
}

class Settings;
class SettingsCheckboxes;
class TaskbarSwitch;

class TaskbarPage : public QObject {
public:
    struct StartIconStyle {
        const char* name;
        const char* title;
    };
    static const std::vector<StartIconStyle>& startIconStyles();

    // `processes` run the desktop panel's preferences tool (none: the panel's two rows are off).
    TaskbarPage(Settings& settings, SettingsCheckboxes& checks, const platform::Processes* processes)
        : settings_(settings), checks_(checks), processes_(processes) {}
    void setTaskbar(TaskbarSwitch* taskbar) { taskbar_ = taskbar; }

    QWidget* make();
    // `mouseUp`: the user let go of the knob, so a running bar is rebuilt at the new height.
    void taskbarHeightChanged(double value, bool mouseUp);
    void startIconChanged(int index);
    void chooseStartIcon();
    // The options follow the taskbar switch.
    void enableTaskbarDependents();

    // Asks for an image file; empty when the user cancels. Tests answer instead of a dialog.
    std::function<QString()> imageChooser;

    const QList<QPointer<QWidget>>& taskbarDependents() const { return dependents_; }
    QSlider* taskbarHeightSlider() const { return heightSlider_; }
    QLabel* taskbarHeightValueLabel() const { return heightValue_; }
    QComboBox* startIconPopup() const { return startIconPopup_; }

private:
    QWidget* makeHeightRow();
    QWidget* makeStartIconRow();
    void selectStoredStartIcon();
    QString askForImage();

    Settings& settings_;
    SettingsCheckboxes& checks_;
    const platform::Processes* processes_;
    TaskbarSwitch* taskbar_ = nullptr;
    QPointer<QWidget> page_;
    QList<QPointer<QWidget>> dependents_;
    QPointer<QLabel> heightValue_;
    QPointer<QSlider> heightSlider_;
    QPointer<QComboBox> startIconPopup_;
};

} // namespace tovrika
