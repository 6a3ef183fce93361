#pragma once
// The one settings window of both menu-bar editions. It assembles its parts: the pages, the segment
// rows that choose a page, the toolbar of quick toggles (full suite only) and the checkbox registry.
// The window never writes a feature flag itself: it hands the key to the application delegate's
// AppSettingsHost, and the store's change notification brings every control back in line one
// main-queue turn later.
#include "help/FeedbackClient.h"
#include "settings/AutoSwitchPage.h"
#include "settings/GeneralPage.h"
#include "settings/SettingsCheckboxes.h"
#include "settings/SettingsHostLink.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsToolbar.h"
#include "settings/SystemPage.h"
#include "settings/TaskbarPage.h"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tovrika {

class MainMenu;
class Settings;
class SpeechModels;
class TaskbarSwitch;
class UpdateNetwork;
// One row of segments; at most one segment of all rows shows as selected.
class SegmentRow;

class SettingsWindow : public QObject {
public:
    // `checkForUpdates` runs on the General page's "Check for updates…"; `speechModels` (outliving
    // the window; none: the model row offers nothing) is the dictation model store. The services
    // outlive the window.
    SettingsWindow(Settings& settings, const SettingsServices& services,
                   std::function<void()> checkForUpdates, SpeechModels* speechModels = nullptr);
    ~SettingsWindow() override;
    // The bar the Taskbar page restarts; the taskbar is made after the window, so it comes through
    // this one setter. None: the page only stores its values.
    void setTaskbar(TaskbarSwitch& taskbar) { taskbar_.setTaskbar(&taskbar); }
    // Where the window hands the flags it does not write itself: the edition's delegate, connected
    // once it is made (null: nothing is applied).
    void setHost(AppSettingsHost* host) { host_.connect(host); }

    void show();
    void windowWillClose();

    // How many segments each row holds for `pageCount` pages: one row below five pages, else the
    // first row takes half, rounded up.
    static QList<int> segmentRowSizes(int pageCount);

    void refreshStates();
    void externalChange();
    void tabSegmentClicked(SegmentRow* sender, int segment);

    // The parts, for the window's own tests and the screenshots.
    SettingsCheckboxes& checks() { return checks_; }
    SettingsToolbar& toolbar() { return toolbar_; }
    GeneralPage& generalPage() { return general_; }
    AutoSwitchPage& autoSwitchPage() { return autoSwitch_; }
    TaskbarPage& taskbarPage() { return taskbar_; }
    SystemPage& systemPage() { return system_; }
    QMainWindow* window() const { return window_; }
    QStackedWidget* tabView() const { return tabView_; }
    const QList<SegmentRow*>& tabSegments() const { return tabSegments_; }
    QStringList pageIdentifiers() const { return pageIds_; }
    QWidget* page(const QString& identifier) const;
    bool holdsDockPresence() const { return holding_; }

private:
    void build();
    void addPages(bool switcher);
    void addPage(const char* id, const char* prefix, const char* title, QWidget* view);
    void finishTabs();
    void observeSettings();

    Settings& settings_;
    platform::Scheduler& scheduler_;
    FeedbackServices feedbackServices_;
    platform::ApplicationHost& application_;
    MainMenu& mainMenu_;
    SettingsHostLink host_;
    // The Feedback tab's connection, kept past the window's pages.
    std::unique_ptr<UpdateNetwork> feedbackNetwork_;
    SettingsCheckboxes checks_;
    SettingsToolbar toolbar_;
    GeneralPage general_;
    AutoSwitchPage autoSwitch_;
    TaskbarPage taskbar_;
    SystemPage system_;
    QMainWindow* window_ = nullptr;
    QList<SegmentRow*> tabSegments_;
    QPointer<QStackedWidget> tabView_;
    QStringList pageIds_;
    QStringList pageLabels_;
    // True while the window holds a DockPresence reference: a minimised window still holds it, so
    // showing it again takes no second one.
    bool holding_ = false;
    bool observing_ = false;
};

} // namespace tovrika
