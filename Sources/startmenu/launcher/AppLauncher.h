#pragma once
// The type-ahead launcher window: a search field over the upper middle of the screen with up to
// eight matching applications below it. Arrows move the highlight, Return opens the highlighted
// application through the workspace, Escape or a click in another program closes it.
#include "platform/NotificationCenter.h"
#include "startmenu/AppCatalog.h"
#include "startmenu/AppCatalogCache.h"
#include "startmenu/LauncherModel.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace tovrika::platform {
class Applications;
class Bundle;
class GlobalPointer;
class Scheduler;
class Screens;
class Workspace;
} // namespace tovrika::platform

namespace tovrika::startmenu {

// The launcher's window: frameless, kept above ordinary windows, and able to take the keyboard.
class KeyPanel : public QWidget {
    Q_OBJECT
public:
    explicit KeyPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A line edit that offers its editing commands ("moveDown:", "moveUp:", "insertNewline:",
// "cancelOperation:") to `onCommand` first; a true answer means the command was handled.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::function<bool(const QString& command)> onCommand;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// What the launcher uses of the platform, each null when absent: without applications or a
// scheduler it lists nothing, without a workspace Return opens nothing.
struct AppLauncherServices {
    const platform::Applications* applications = nullptr;
    platform::Scheduler* scheduler = nullptr;
    platform::Workspace* workspace = nullptr;
    platform::Screens* screens = nullptr;
    platform::Bundle* bundle = nullptr;
    platform::GlobalPointer* pointer = nullptr;
};

class AppLauncher : public QObject {
    Q_OBJECT
public:
    explicit AppLauncher(AppLauncherServices services) : services_(services) {}
    ~AppLauncher() override;

    // Where the applications are scanned from; the running program uses the default folders.
    using SourcesProvider = std::function<AppSources()>;
    void setSourcesProvider(SourcesProvider provider) { sources_ = std::move(provider); }

    void open();
    // Scans the applications in the background, so the first opening finds them ready.
    void prime();
    // The kept application list; none without a scheduler and applications.
    AppCatalogCache* catalog();
    void close();
    bool isOpen() const { return panel_ != nullptr; }

    KeyPanel* panel() const { return panel_; }
    SearchField* field() const { return field_; }
    QList<QPushButton*> rows() const;
    const LauncherModel& model() const { return model_; }

    void updateResults(const QString& query);
    void move(int step);
    void launchSelected();
    void rowClicked(int index);
    // The key table of the key monitor: true when the key was used (Return, keypad Enter,
    // Escape, Up and Down arrows).
    bool handleKey(int qtKey);
    bool handleCommand(const QString& command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void paintHighlight();
    void resizePanel();
    void installMonitors();
    void removeMonitors();
    QIcon iconFor(const AppInfo& app);
    AppSources currentSources() const;

    AppLauncherServices services_;
    SourcesProvider sources_;
    std::unique_ptr<AppCatalogCache> catalog_;
    LauncherModel model_;
    QPointer<KeyPanel> panel_;
    QPointer<SearchField> field_;
    QPointer<QWidget> resultsContainer_;
    QVBoxLayout* resultsStack_ = nullptr;
    bool keyMonitor_ = false;
    std::optional<platform::ObserverToken> outsideMonitor_;
    double monitorsSince_ = 0; // scheduler time the outside-click monitor started
    QHash<QString, QIcon> icons_;
};

} // namespace tovrika::startmenu
