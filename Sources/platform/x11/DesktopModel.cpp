#include "platform/x11/DesktopModel.h"

#include <algorithm>

namespace tovrika::platform::x11 {

std::vector<quint32> DesktopModel::setStacking(const std::vector<quint32>& bottomToTop) {
    listed_ = std::unordered_set<quint32>(bottomToTop.begin(), bottomToTop.end());
    std::vector<quint32> fresh;
    for (quint32 id : bottomToTop)
        if (!byId_.count(id)) fresh.push_back(id);
    for (auto it = byId_.begin(); it != byId_.end();)
        it = listed_.count(it->first) ? std::next(it) : erase(it);
    if (stacking_ != bottomToTop) {
        stacking_ = bottomToTop;
        orderedValid_ = false;
    }
    return fresh;
}

std::unordered_map<quint32, ClientWindow>::iterator
DesktopModel::erase(std::unordered_map<quint32, ClientWindow>::iterator it) {
    if (it->second.parent) frames_.erase(it->second.parent);
    const qint64 pid = it->second.pid;
    it = byId_.erase(it);
    forgetOwner(pid);
    ++applicationsGeneration_;
    orderedValid_ = false;
    return it;
}

void DesktopModel::forgetWindow(quint32 id) {
    if (auto it = byId_.find(id); it != byId_.end()) erase(it);
}

qint64 DesktopModel::groupOf(const ClientWindow& window) {
    const QString key = window.leader               ? QStringLiteral("leader %1").arg(window.leader)
                        : !window.wmClass.isEmpty() ? QStringLiteral("class ") + window.wmClass
                                                    : QStringLiteral("window %1").arg(window.id);
    if (auto it = groups_.constFind(key); it != groups_.constEnd()) return *it;
    const qint64 group = nextGroup_++;
    groups_.insert(key, group);
    groupKeys_.insert(group, key);
    return group;
}

void DesktopModel::updateWindow(ClientWindow window) {
    if (!listed_.count(window.id)) return;
    if (window.pid <= 0) window.pid = groupOf(window);
    auto it = byId_.find(window.id);
    if (it == byId_.end()) {
        byId_.emplace(window.id, window);
        if (window.pid > 0) ++owners_[window.pid];
        if (window.parent) frames_[window.parent] = window.id;
        ++applicationsGeneration_;
    } else {
        ClientWindow& old = it->second;
        if (old.pid != window.pid || old.minimized != window.minimized || old.layer != window.layer ||
            old.skipTaskbar != window.skipTaskbar || old.wmClass != window.wmClass ||
            old.wmInstance != window.wmInstance)
            ++applicationsGeneration_;
        if (old.parent != window.parent) {
            if (old.parent) frames_.erase(old.parent);
            if (window.parent) frames_[window.parent] = window.id;
        }
        const qint64 oldPid = old.pid;
        old = window;
        if (oldPid != window.pid) {
            if (window.pid > 0) ++owners_[window.pid];
            forgetOwner(oldPid);
        }
    }
    orderedValid_ = false;
}

void DesktopModel::setActiveWindow(quint32 id) {
    if (active_ == id) return;
    active_ = id;
    ++applicationsGeneration_;
}

const std::vector<ClientWindow>& DesktopModel::windows() const {
    if (orderedValid_) return ordered_;
    ordered_.clear();
    ordered_.reserve(byId_.size());
    for (auto it = stacking_.crbegin(); it != stacking_.crend(); ++it) {
        auto w = byId_.find(*it);
        if (w != byId_.end()) ordered_.push_back(w->second);
    }
    std::stable_sort(ordered_.begin(), ordered_.end(),
                     [](const ClientWindow& a, const ClientWindow& b) { return a.layer > b.layer; });
    orderedValid_ = true;
    return ordered_;
}

const ClientWindow* DesktopModel::window(quint32 id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &it->second;
}

const ClientWindow* DesktopModel::windowAt(QPoint point) const {
    for (auto it = stacking_.crbegin(); it != stacking_.crend(); ++it) {
        auto w = byId_.find(*it);
        if (w != byId_.end() && w->second.viewable && !w->second.minimized && w->second.frame.contains(point))
            return &w->second;
    }
    return nullptr;
}

quint32 DesktopModel::clientOfFrame(quint32 frame) const {
    auto it = frames_.find(frame);
    return it == frames_.end() ? 0 : it->second;
}

const ProcessFacts& DesktopModel::process(qint64 pid) {
    if (isWindowGroup(pid)) {
        static const ProcessFacts none; // constant: a window group has no process to read
        return none;
    }
    auto it = processes_.find(pid);
    if (it != processes_.end()) return it->second;
    ++processReads_;
    ProcessFacts facts = pid > 0 && reader_ ? reader_(pid) : ProcessFacts{};
    // Only owners are kept: a process asked about without windows is read again next time.
    if (!owners_.count(pid)) {
        // Static: a per-thread holder for the reply's lifetime only, it keeps no fact between calls.
        static thread_local ProcessFacts scratch;
        scratch = std::move(facts);
        return scratch;
    }
    return processes_.emplace(pid, std::move(facts)).first->second;
}

void DesktopModel::forgetOwner(qint64 pid) {
    if (pid <= 0) return;
    auto it = owners_.find(pid);
    if (it == owners_.end()) return;
    if (--it->second > 0) return;
    owners_.erase(it);
    // The process may have ended and its number may come back as another program.
    processes_.erase(pid);
    if (auto key = groupKeys_.find(pid); key != groupKeys_.end()) {
        groups_.remove(*key);
        groupKeys_.erase(key);
    }
}

} // namespace tovrika::platform::x11
