#pragma once
// The strip of recent windows and application groups that rises from the middle of a screen's
// bottom edge when the pointer rests there.
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "windows/TaskbarThumbnails.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QMenu;

namespace tovrika {

class Settings;
class TaskbarPlacement;
namespace platform {
class Accessibility;
class Defaults;
class GlobalPointer;
class Processes;
} // namespace platform
class ThumbnailCard;

class ComposerPanel {
public:
    struct Entry {
        std::optional<TaskbarThumbnails::WindowEntry> win;
        qint64 pid = 0;
        QString appName;
        QIcon appIcon;
        QString title;
        QImage image;
        std::optional<QStringList> groupIDs;
        QString bundleID;
        QList<Entry> members;
    };
    static constexpr double showDelay = 0.18;
    static constexpr double refreshWait = 0.6;
    static constexpr int cardWidth = 202;

    // Without the accessibility service no window is raised or closed; without the pointer no
    // hover or click is seen; without the notifications a change of the dark setting shows at the
    // next opening only.
    ComposerPanel(Settings& settings, TaskbarThumbnails& thumbnails, platform::Workspace& workspace,
                  platform::Scheduler& scheduler, platform::Screens& screens, platform::Processes& processes,
                  const platform::Defaults& defaults, platform::Accessibility* accessibility,
                  platform::GlobalPointer* pointer, platform::DistributedNotifications* notifications)
        : settings_(settings), thumbnails_(thumbnails), workspace_(workspace), scheduler_(scheduler),
          screens_(screens), processes_(processes), defaults_(defaults), accessibility_(accessibility),
          pointer_(pointer), notifications_(notifications) {}
    ~ComposerPanel();
    void start();
    void stop();
    // The bar the panel stands on; the taskbar is made after window management, so it comes
    // through this one setter. None: the panel stands on the visible frame.
    void setTaskbar(TaskbarPlacement* taskbar) { taskbar_ = taskbar; }
    bool isRunning() const { return !mouseMonitors_.isEmpty(); }
    void dismiss();
    void show(const platform::Screen& screen);

    // At most `limit` cards, most recently used applications first.
    QList<Entry> collectEntries(int limit);
    std::optional<Entry> memberEntry(const QString& bundleID);
    static int limitFor(double screenWidth);
    static int cardHeight(int members);
    ThumbnailCard* buildCard(const Entry& entry, bool boxed);
    void commit(const Entry& entry);
    void closeWindow(const Entry& entry, ThumbnailCard* card);
    void minimizeApp(const Entry& entry, ThumbnailCard* card);
    void mouseMoved(const QPointF& location);

    // Group changes from the cards, the background and the group menu; each rebuilds the panel.
    void dropOnCard(const QString& payload, const Entry& target);
    void dropOnBackground(const QString& bundleID);
    QMenu* groupMenu(const Entry& entry, QWidget* parent);
    QWidget* buildGroupCard(const Entry& entry, int width, int height);

    // Seen by tests.
    bool isShown() const { return panel_ != nullptr; }
    QWidget* panel() const { return panel_; }
    QRectF panelGlobalFrame() const { return frame_; }
    const QList<ThumbnailCard*>& cards() const { return cards_; }
    const QList<qint64>& mruPids() {
        seedRecentList();
        return mruPids_;
    }
    const QSet<qint64>& suppressedPids() const { return suppressedPids_; }
    bool draggingCard = false;

private:
    void activated(const platform::RunningApplication& app);
    void seedRecentList();
    void removeCard(ThumbnailCard* card);
    void installClickMonitors();
    void rebuild();
    void cancel(std::optional<platform::TimerId>& timer);
    QRectF cardGlobalRect(ThumbnailCard* card) const;

    Settings& settings_;
    TaskbarThumbnails& thumbnails_;
    platform::Workspace& workspace_;
    platform::Scheduler& scheduler_;
    platform::Screens& screens_;
    platform::Processes& processes_;
    const platform::Defaults& defaults_;
    platform::Accessibility* accessibility_;
    platform::GlobalPointer* pointer_;
    platform::DistributedNotifications* notifications_;
    TaskbarPlacement* taskbar_ = nullptr;
    QList<platform::ObserverToken> mouseMonitors_;
    std::optional<platform::ObserverToken> clickMonitor_;
    std::optional<platform::ObserverToken> activationObserver_;
    std::optional<platform::ObserverToken> themeObserver_;
    std::optional<platform::TimerId> showTimer_;
    QPointer<QWidget> panel_;
    QRectF frame_;
    QList<ThumbnailCard*> cards_;
    std::optional<platform::Screen> panelScreen_;
    QSet<qint64> suppressedPids_;
    QList<qint64> mruPids_;
    bool seeded_ = false;
    struct AppCard {
        QImage image;
        QString title;
    };
    QHash<qint64, AppCard> lastAppCard_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
