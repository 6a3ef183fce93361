#include "taskbar/AppRow.h"
#include "api/WindowActions.h"
#include "platform/Defaults.h"
#include "taskbar/TaskbarStage.h"

namespace tovrika {
namespace {

QStringList pinnedApps(platform::Defaults& defaults) {
    QStringList out;
    for (const QVariant& v : defaults.object("taskbarPinnedApps").toList())
        if (v.typeId() == QMetaType::QString) out << v.toString();
    return out;
}
// The same buttons in the same places, whatever their state.
bool sameShape(const QList<RowEntry>& a, const QList<RowEntry>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const AppButton &x = a[i].button, &y = b[i].button;
        if (a[i].separator != b[i].separator || x.bundlePath != y.bundlePath ||
            x.isPinnedSection != y.isPinnedSection || x.iconName != y.iconName || x.name != y.name)
            return false;
    }
    return true;
}

} // namespace

QList<platform::RunningApplication> AppRow::runningRegularApps() {
    QList<platform::RunningApplication> regular;
    for (const auto& a : workspace_.runningApplications())
        if (a.activationPolicy == platform::ActivationPolicy::Regular && !a.terminated) regular.append(a);
    return taskbar::orderByKnown(regular, knownOrder_);
}

void AppRow::rebuild() {
    if (!bar_.isRunning()) return;
    row_ = taskbar::buildRow(runningRegularApps(), pinnedApps(defaults_), applications_);
    if (auto* view = bar_.view()) view->setRow(row_);
    if (rebuilt_) rebuilt_();
}

void AppRow::refresh() {
    if (!bar_.isRunning()) return;
    const QList<RowEntry> row = taskbar::buildRow(runningRegularApps(), pinnedApps(defaults_), applications_);
    if (!sameShape(row, row_)) {
        rebuild();
        return;
    }
    for (qsizetype i = 0; i < row.size(); ++i)
        if (row[i] != row_[i]) {
            row_[i] = row[i];
            if (auto* view = bar_.view()) view->updateButton(int(i), row_[i].button);
        }
}

void AppRow::clear() {
    row_.clear();
    knownOrder_.clear();
}

void AppRow::iconClicked(int index, bool shiftHeld) {
    if (index < 0 || index >= row_.size() || row_[index].separator) return;
    if (auto* previews = bar_.peers().previews) previews->dismissPreviews(false, false);
    const AppButton b = row_[index].button;
    auto& ws = workspace_;
    if (shiftHeld && !b.bundlePath.isEmpty()) {
        if (auto pid = ws.openApplication(b.bundlePath, {})) ws.activate(*pid);
        return;
    }
    if (b.pid) {
        std::optional<platform::RunningApplication> app;
        for (const auto& a : ws.runningApplications())
            if (a.pid == *b.pid && !a.terminated) app = a;
        if (app) {
            if (app->active && appHasStandardWindow(app->pid))
                ws.hide(app->pid);
            else
                activateBringingWindow(app->pid);
            return;
        }
    }
    if (!b.bundlePath.isEmpty()) ws.openApplication(b.bundlePath, {});
}

} // namespace tovrika
