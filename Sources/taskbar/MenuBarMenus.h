#pragma once
// Menu-bar application menus: the first status item of another program, its menu recorded at a
// press and shown again at the tray as a mirror.
#include "platform/StatusItems.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tovrika {

class TaskbarStage;
namespace platform {
class Scheduler;
class Workspace;
} // namespace platform

class MenuBarMenus {
public:
    struct MirroredMenu {
        QString itemId; // the status item it was read from
        QStringList titles;
    };

    // Without `items` (may be null) no application has a menu here.
    MenuBarMenus(TaskbarStage& bar, platform::Scheduler& scheduler, platform::Workspace& workspace,
                 platform::StatusItems* items)
        : bar_(bar), scheduler_(scheduler), workspace_(workspace), statusItems_(items) {}

    const QMap<qint64, MirroredMenu>& mirrored() const { return mirroredMenus_; }
    std::optional<platform::StatusItems::Item> statusItemOf(qint64 pid) const;
    bool pressStatusItem(qint64 pid);
    // The item's menu has been read after a press whose program shows no menu of its own: records
    // it and finishes a pending pick. Gives the process whose mirror the waiting click should show.
    std::optional<qint64> menuRead(const QString& itemId);
    void captureMenuTitles(qint64 pid, const QString& itemId);
    bool showMirroredMenu(qint64 pid, int trayIndex);
    void mirroredMenuPicked(const QVariant& entry);
    // Status items went away: their recorded menus go too.
    void prune();
    // The process ended: its id may come back as another program.
    void forget(qint64 pid) { mirroredMenus_.remove(pid); }
    // The bar went away: delayed steps of this bar do nothing.
    void stop();

private:
    struct AwaitedRead {
        qint64 pid = 0;
        int generation = 0;
        std::optional<std::pair<int, QString>> pick; // index and title; none for a click
    };
    bool pressAwaitingRead(const QString& itemId, const AwaitedRead& awaited);
    void pickFromOpenMenu(qint64 pid, const QString& itemId, int index, const QString& title);

    TaskbarStage& bar_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::StatusItems* statusItems_;
    QMap<qint64, MirroredMenu> mirroredMenus_;
    QMap<QString, AwaitedRead> awaitedReads_; // by status item id
    int generation_ = 0;
};

} // namespace tovrika
