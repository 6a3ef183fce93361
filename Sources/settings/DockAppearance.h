#pragma once
// The desktop panel's appearance on the System page: its icon size popup and the magnification
// box, applied through the panel's own preferences commands.
#include <QCheckBox>
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace tovrika {

namespace platform {
class Processes;
}

class Settings;

// Writes the stored Dock icon size (when above 0) and magnification to the Dock's preferences and
// restarts the Dock. Failures of the commands are not reported; without `processes`, or where they do
// not support the tool, nothing is run.
void applyDockAppearance(const Settings& settings, platform::Processes* processes);

class DockAppearance : public QObject {
public:
    static const std::vector<int>& dockSizes();

    DockAppearance(Settings& settings, platform::Processes* processes)
        : settings_(settings), processes_(processes) {}

    QWidget* makeSizeRow();
    QCheckBox* makeMagnificationBox();
    void dockSizeChanged(int index);
    void dockMagnificationToggled(bool on);
    QComboBox* dockSizePopup() const { return sizePopup_; }
    QCheckBox* dockMagnificationBox() const { return magnification_; }

private:
    Settings& settings_;
    platform::Processes* processes_;
    QPointer<QComboBox> sizePopup_;
    QPointer<QCheckBox> magnification_;
};

} // namespace tovrika
