// The menus of menu-bar applications: the first press opens the real menu and records its entries;
// later clicks show a copy at the tray, and a pick opens the real menu again and presses the entry.
// Where a press only reads the menu (no program shows one), the copy is shown as soon as the read
// answers, and a pick waits for the fresh read before pressing.
// A pick presses only the entry that still has the recorded title, and a recorded menu is dropped
// as soon as its status item goes, so a reused process id never reaches another program's menu.
#include "taskbar/MenuBarMenus.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "taskbar/TaskbarStage.h"
#include "taskbar/TrayMenu.h"

#include <QSet>

namespace tovrika {
namespace {

bool isInteger(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
           t == QMetaType::ULongLong;
}

} // namespace

std::optional<platform::StatusItems::Item> MenuBarMenus::statusItemOf(qint64 pid) const {
    if (auto* items = statusItems_)
        for (const auto& item : items->items())
            if (item.pid == pid) return item;
    return std::nullopt;
}

void MenuBarMenus::prune() {
    auto* items = statusItems_;
    QSet<QString> alive;
    if (items)
        for (const auto& item : items->items())
            alive.insert(item.id);
    mirroredMenus_.removeIf([&](const auto& entry) { return !alive.contains(entry.value().itemId); });
    awaitedReads_.removeIf([&](const auto& entry) { return !alive.contains(entry.key()); });
}

void MenuBarMenus::stop() {
    ++generation_;
    mirroredMenus_.clear();
    awaitedReads_.clear();
}

bool MenuBarMenus::pressAwaitingRead(const QString& itemId, const AwaitedRead& awaited) {
    auto* items = statusItems_;
    if (!items) return false;
    awaitedReads_.insert(itemId, awaited); // before the press, in case its read answers at once
    if (items->pressItem(itemId)) return true;
    awaitedReads_.remove(itemId);
    return false;
}

std::optional<qint64> MenuBarMenus::menuRead(const QString& itemId) {
    const auto it = awaitedReads_.find(itemId);
    if (it == awaitedReads_.end()) return std::nullopt;
    const AwaitedRead awaited = *it;
    awaitedReads_.erase(it);
    if (awaited.generation != generation_) return std::nullopt;
    if (awaited.pick) {
        pickFromOpenMenu(awaited.pid, itemId, awaited.pick->first, awaited.pick->second);
        return std::nullopt;
    }
    captureMenuTitles(awaited.pid, itemId);
    if (!mirroredMenus_.contains(awaited.pid)) return std::nullopt;
    return awaited.pid;
}

bool MenuBarMenus::pressStatusItem(qint64 pid) {
    const auto item = statusItemOf(pid);
    if (!item) return false;
    workspace_.activate(pid);
    const QString id = item->id;
    const int generation = generation_;
    scheduler_.after(0.08, [this, pid, id, generation] {
        if (generation != generation_) return;
        auto* items = statusItems_;
        if (items && !items->pressShowsMenu()) {
            pressAwaitingRead(id, {pid, generation, std::nullopt});
            return;
        }
        if (!items || !items->pressItem(id)) return;
        scheduler_.after(0.25, [this, pid, id, generation] {
            if (generation == generation_) captureMenuTitles(pid, id);
        });
    });
    return true;
}

void MenuBarMenus::captureMenuTitles(qint64 pid, const QString& itemId) {
    auto* items = statusItems_;
    if (!items) return;
    const auto menu = items->openMenu(itemId);
    if (!menu || menu->isEmpty()) return;
    MirroredMenu mirror;
    mirror.itemId = itemId;
    for (const auto& entry : *menu)
        mirror.titles << (entry.separator ? QString() : entry.title);
    mirroredMenus_.insert(pid, mirror);
}

bool MenuBarMenus::showMirroredMenu(qint64 pid, int trayIndex) {
    const auto it = mirroredMenus_.find(pid);
    if (it == mirroredMenus_.end() || it->titles.isEmpty()) return false;
    // Another program under the same process id, or the same one registered anew: read again.
    const auto item = statusItemOf(pid);
    if (!item || item->id != it->itemId) {
        mirroredMenus_.erase(it);
        return false;
    }
    TrayMenu menu;
    for (qsizetype i = 0; i < it->titles.size(); ++i) {
        TrayMenuEntry e;
        if (it->titles[i].isEmpty()) {
            e.separator = true;
        } else {
            e.title = it->titles[i];
            e.representedObject =
                QVariantMap{{"pid", qint32(pid)}, {"index", int(i)}, {"title", it->titles[i]}};
            e.action = [this](const QVariant& v) { mirroredMenuPicked(v); };
        }
        menu.entries.append(e);
    }
    auto* view = bar_.view();
    if (!view) return true;
    return view->popUpTrayMenu(trayIndex, menu, 4);
}

void MenuBarMenus::mirroredMenuPicked(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap info = value.toMap();
    if (!isInteger(info.value("pid")) || !isInteger(info.value("index")) ||
        info.value("title").typeId() != QMetaType::QString)
        return;
    const qint64 pid = info.value("pid").toLongLong();
    const int index = info.value("index").toInt();
    const QString title = info.value("title").toString();
    const auto item = statusItemOf(pid);
    const auto mirror = mirroredMenus_.constFind(pid);
    if (!item || mirror == mirroredMenus_.cend() || mirror->itemId != item->id) return;
    auto* items = statusItems_;
    workspace_.activate(pid);
    const QString id = item->id;
    const int generation = generation_;
    if (!items->pressShowsMenu()) {
        pressAwaitingRead(id, {pid, generation, std::pair{index, title}});
        return;
    }
    if (!items->pressItem(id)) return;
    scheduler_.after(0.15, [this, pid, id, index, title, generation] {
        if (generation == generation_) pickFromOpenMenu(pid, id, index, title);
    });
}

void MenuBarMenus::pickFromOpenMenu(qint64 pid, const QString& id, int index, const QString& title) {
    auto* items = statusItems_;
    if (!items) return;
    const auto menu = items->openMenu(id);
    if (!menu) return;
    if (index < menu->size() && !(*menu)[index].separator && (*menu)[index].title == title) {
        items->pressMenuEntry(id, index);
        return;
    }
    // The menu changed since it was recorded: press nothing, leave the real menu open and record it
    // as it is now.
    platform::log(QStringLiteral("Tovrika: the menu of process %1 changed; \"%2\" was not pressed")
                      .arg(pid)
                      .arg(title));
    captureMenuTitles(pid, id);
}

} // namespace tovrika
