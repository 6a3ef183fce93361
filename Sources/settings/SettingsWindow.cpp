#include "settings/SettingsWindow.h"
#include "app/AppMode.h"
#include "app/DockPresence.h"
#include "app/Settings.h"
#include "help/FeedbackWindow.h"
#include "platform/ApplicationHost.h"
#include "platform/Scheduler.h"
#include "settings/SegmentRow.h"
#include "settings/SettingsShared.h"
#include "ui/MainMenu.h"
#include "updates/UpdateNetwork.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tovrika {

namespace {

using settings_detail::localized;

// The window reports its own closing to the controller.
class SettingsMainWindow : public QMainWindow {
public:
    explicit SettingsMainWindow(SettingsWindow* controller) : controller_(controller) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        QMainWindow::closeEvent(event);
        if (event->isAccepted() && controller_) controller_->windowWillClose();
    }

private:
    QPointer<SettingsWindow> controller_;
};

} // namespace

SettingsWindow::SettingsWindow(Settings& settings, const SettingsServices& services,
                               std::function<void()> checkForUpdates, SpeechModels* speechModels)
    : settings_(settings),
      scheduler_(services.scheduler), feedbackServices_{services.scheduler, services.bundle,
                                                        services.defaults},
      application_(services.application), mainMenu_(services.mainMenu),
      feedbackNetwork_(std::make_unique<UpdateNetwork>(services.scheduler)),
      checks_(settings, host_, services.loginItems), toolbar_(settings, host_),
      general_(settings, checks_, host_, std::move(checkForUpdates), speechModels, services.workspace,
               services.eventTaps),
      autoSwitch_(settings, checks_), taskbar_(settings, checks_, services.processes),
      system_(settings, checks_, services.processes) {
    checks_.onToggled = [this](const QString& key) {
        if (key == QLatin1String("taskbarEnabled")) taskbar_.enableTaskbarDependents();
    };
}

SettingsWindow::~SettingsWindow() {
    delete window_;
}

QList<int> SettingsWindow::segmentRowSizes(int pageCount) {
    if (pageCount <= 0) return {};
    const int first = pageCount < 5 ? pageCount : (pageCount + 1) / 2;
    if (first == pageCount) return {first};
    return {first, pageCount - first};
}

void SettingsWindow::show() {
    if (!window_) build();
    refreshStates();
    if (!holding_) {
        DockPresence::acquire(application_);
        holding_ = true;
    }
    application_.activate();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QRect frame = window_->frameGeometry();
        frame.moveCenter(area.center());
        window_->move(frame.topLeft());
    }
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void SettingsWindow::windowWillClose() {
    if (!holding_) return;
    holding_ = false;
    DockPresence::release(application_);
}

void SettingsWindow::build() {
    const bool switcher = AppMode::isSwitcher();
    window_ = new SettingsMainWindow(this);
    window_->setObjectName("settingsWindow");
    window_->setWindowTitle(switcher ? localized("Quorrin Settings") : localized("Tovrika Settings"));
    window_->setMinimumSize(640, 420);
    window_->resize(780, 520);
    if (!switcher) toolbar_.addTo(window_);
    auto* tabs = new QStackedWidget;
    tabs->setObjectName("tabView");
    tabView_ = tabs;
    addPages(switcher);
    finishTabs();
    observeSettings();
    mainMenu_.attach(window_);
}

void SettingsWindow::addPages(bool switcher) {
    addPage("general", "⚙︎ ", QT_TRANSLATE_NOOP("SettingsWindow", "General"), general_.make());
    addPage("autoswitch", "🔤 ", QT_TRANSLATE_NOOP("SettingsWindow", "Keyboard auto-switch"),
            autoSwitch_.make());
    if (!switcher) {
        addPage("osttaskbar", "📊 ", QT_TRANSLATE_NOOP("SettingsWindow", "Ostrevan Taskbar"), taskbar_.make());
        addPage("system", "🖥 ", QT_TRANSLATE_NOOP("SettingsWindow", "System"), system_.make());
        addPage("specific", "🔧 ", QT_TRANSLATE_NOOP("SettingsWindow", "Specific settings"),
                makeSpecificPage(checks_));
    }
    addPage("feedback", "✉︎ ", QT_TRANSLATE_NOOP("SettingsWindow", "Feedback"),
            FeedbackPage::makeFeedbackTab(*feedbackNetwork_, feedbackServices_));
}

void SettingsWindow::addPage(const char* id, const char* prefix, const char* title, QWidget* view) {
    view->setObjectName(id);
    tabView_->addWidget(view);
    pageIds_.append(QString::fromLatin1(id));
    pageLabels_.append(QString::fromUtf8(prefix) + localized(title));
}

QWidget* SettingsWindow::page(const QString& identifier) const {
    const int index = pageIds_.indexOf(identifier);
    return index < 0 || !tabView_ ? nullptr : tabView_->widget(index);
}

void SettingsWindow::finishTabs() {
    const QList<int> sizes = segmentRowSizes(int(pageLabels_.size()));
    int first = 0;
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(12, 0, 12, 0);
    rows->setSpacing(6);
    for (int size : sizes) {
        auto* row = new SegmentRow(pageLabels_.mid(first, size), first);
        row->onClick = [this, row](int segment) { tabSegmentClicked(row, segment); };
        tabSegments_.append(row);
        rows->addWidget(row);
        first += size;
    }
    if (!tabSegments_.isEmpty()) tabSegments_.first()->setSelectedSegment(0);
    layout->addLayout(rows);
    layout->addSpacing(8);
    layout->addWidget(tabView_, 1);
    window_->setCentralWidget(container);
}

void SettingsWindow::observeSettings() {
    if (observing_) return;
    observing_ = true;
    QPointer<SettingsWindow> self(this);
    settings_.observeChanges([self] {
        if (self) self->externalChange();
    });
}

void SettingsWindow::tabSegmentClicked(SegmentRow* sender, int segment) {
    if (segment < 0 || segment >= sender->count()) return;
    sender->setSelectedSegment(segment);
    if (tabView_) tabView_->setCurrentIndex(sender->tag() + segment);
    for (SegmentRow* row : tabSegments_)
        if (row != sender) row->setSelectedSegment(-1);
}

void SettingsWindow::refreshStates() {
    checks_.refresh();
    taskbar_.enableTaskbarDependents();
    toolbar_.updateTints();
    general_.dictationModel().updateModelUI();
}

void SettingsWindow::externalChange() {
    QPointer<SettingsWindow> self(this);
    scheduler_.async([self] {
        if (self) self->refreshStates();
    });
}

} // namespace tovrika
