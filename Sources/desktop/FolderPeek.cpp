#include "desktop/FolderPeek.h"
#include "desktop/FinderWindowWatcher.h"
#include "platform/Event.h"
#include "platform/Screens.h"
#include "platform/UiElements.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace tovrika {

namespace {

using platform::EventFlags::Command;
constexpr quint64 kClickModifiers = 0x1E0000; // Shift, Control, Option, Command

QRectF enlarged(const QRectF& r, double margin) {
    return r.adjusted(-margin, -margin, margin, margin);
}

bool isPackageExtension(const QString& suffix) {
    // A constant table, built once.
    static const QSet<QString> packages = {"app", "bundle", "framework", "plugin", "kext"};
    return packages.contains(suffix.toLower());
}

// The folder an element's address names: a file address of an existing folder that is not a
// package.
std::optional<QString> folderOf(const QString& text) {
    const QUrl url(text);
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QFileInfo info(path);
    if (isPackageExtension(info.suffix()) || !info.isDir()) return std::nullopt;
    return path;
}

} // namespace

FolderPeek::~FolderPeek() {
    if (running_) {
        if (auto* p = services_.pointer; p && pointerMonitor_) p->removeMonitor(*pointerMonitor_);
        if (auto* w = services_.workspace; w && activationObserver_) w->removeObserver(*activationObserver_);
        cancel(pendingQuery_);
        cancel(pendingClickPeek_);
    }
}

void FolderPeek::start() {
    if (running_) return;
    running_ = true;
    if (auto* p = services_.pointer)
        pointerMonitor_ = p->addMonitor([this](const platform::PointerEvent& e) {
            if (e.type == platform::PointerEvent::Type::moved)
                onMouseMoved(e);
            else if (e.button == 0 && e.type == platform::PointerEvent::Type::down)
                onMouseDown(e);
            else if (e.button == 0 && e.type == platform::PointerEvent::Type::up)
                onMouseUp(e);
        });
    if (auto* w = services_.workspace)
        activationObserver_ =
            w->addObserver([this](platform::Workspace::Event event, const platform::RunningApplication& app) {
                if (event == platform::Workspace::Event::activated) onApplicationActivated(app);
            });
}

void FolderPeek::stop() {
    if (!running_) return;
    running_ = false;
    if (auto* p = services_.pointer; p && pointerMonitor_) p->removeMonitor(*pointerMonitor_);
    pointerMonitor_.reset();
    if (auto* w = services_.workspace; w && activationObserver_) w->removeObserver(*activationObserver_);
    activationObserver_.reset();
    cancel(pendingQuery_);
    cancel(pendingClickPeek_);
    hidePanel();
}

void FolderPeek::cancel(std::optional<platform::TimerId>& timer) {
    if (timer)
        if (auto* s = services_.scheduler) s->cancel(*timer);
    timer.reset();
}

bool FolderPeek::cursorIsInActiveZone(const QPointF& p) const {
    if (panelVisible() && enlarged(panel_->frame(), panelGraceMargin).contains(p)) return true;
    return anchorFolderRect_ && enlarged(*anchorFolderRect_, folderGraceMargin).contains(p);
}

void FolderPeek::onMouseMoved(const platform::PointerEvent& event) {
    if (cursorIsInActiveZone(event.location)) {
        if (isSticky_) stickyEntered_ = true;
    } else if (event.modifierFlags & Command) {
        scheduleQuery();
    } else if (isSticky_ && !stickyEntered_) {
        // A fresh click peek waits for the cursor to reach it.
    } else if (panelVisible()) {
        hidePanel();
    }
}

void FolderPeek::scheduleQuery() {
    auto* s = services_.scheduler;
    if (!s) return;
    const double d = s->now() - lastQueryAt_;
    if (d >= minQueryInterval) {
        lastQueryAt_ = s->now();
        runQuery();
        return;
    }
    cancel(pendingQuery_);
    // The last movement of a burst is always answered.
    pendingQuery_ = s->after(minQueryInterval - d, [this] {
        pendingQuery_.reset();
        if (auto* s = services_.scheduler) lastQueryAt_ = s->now();
        runQuery();
    });
}

void FolderPeek::runQuery() {
    auto* pointer = services_.pointer;
    if (!pointer || !(pointer->modifierFlags() & Command)) return;
    const QPointF cursor = pointer->cursorPosition();
    if (cursorIsInActiveZone(cursor)) return;
    const auto hit = folderURLUnderCursor(services_.screens, services_.elements, cursor);
    if (!hit) {
        hidePanel();
        return;
    }
    if (currentURL_ == hit->folder) {
        if (hit->frame) anchorFolderRect_ = hit->frame;
        return;
    }
    currentURL_ = hit->folder;
    anchorFolderRect_ = hit->frame;
    showPanel(hit->folder, cursor);
}

void FolderPeek::onMouseDown(const platform::PointerEvent& event) {
    cancel(pendingClickPeek_);
    if (event.clickCount >= 2) {
        if (panelVisible()) hidePanel();
    } else if (isSticky_) {
        const bool onPanel =
            panelVisible() && enlarged(panel_->frame(), panelGraceMargin).contains(event.location);
        if (!onPanel) {
            hidePanel();
            // The click that closes a sticky peek does not open a new one.
            skipNextPeek_ = true;
        }
    }
    lastMouseDownAt_ = event.location;
}

void FolderPeek::onMouseUp(const platform::PointerEvent& event) {
    if (skipNextPeek_) {
        skipNextPeek_ = false;
        return;
    }
    const QPointF moved = event.location - lastMouseDownAt_;
    if (QPointF::dotProduct(moved, moved) > 25 || event.clickCount > 1 ||
        (event.modifierFlags & kClickModifiers))
        return;
    if (auto hit = folderURLUnderCursor(services_.screens, services_.elements, event.location))
        scheduleClickPeek(*hit, event.location);
}

void FolderPeek::scheduleClickPeek(const Hit& hit, const QPointF& point) {
    auto* s = services_.scheduler;
    auto* pointer = services_.pointer;
    if (!s || !pointer) return;
    cancel(pendingClickPeek_);
    const double delay = std::max(0.03, 0.15 * pointer->doubleClickInterval());
    pendingClickPeek_ = s->after(delay, [this, hit, point] {
        pendingClickPeek_.reset();
        currentURL_ = hit.folder;
        anchorFolderRect_ = hit.frame;
        isSticky_ = true;
        showPanel(hit.folder, point);
    });
}

void FolderPeek::onApplicationActivated(const platform::RunningApplication& app) {
    if (FinderWindowWatcher::isFileManager(app)) return;
    cancel(pendingClickPeek_);
    hidePanel();
}

std::optional<FolderPeek::Hit> FolderPeek::folderURLUnderCursor(platform::Screens* screens,
                                                                platform::UiElements* elements,
                                                                const QPointF& global) {
    if (!screens || !elements || screens->screens().isEmpty()) return std::nullopt;
    std::optional<platform::UiElementRef> element = elements->elementAt(global, hitTimeout);
    // The element and five of its ancestors.
    for (int i = 0; element && i < 6; ++i) {
        const auto text = elements->url(*element);
        if (const auto folder = text ? folderOf(*text) : std::nullopt) {
            const auto frame = elements->frame(*element);
            if (frame && (frame->width() > 200 || frame->height() > 200)) return std::nullopt;
            return Hit{*folder, frame};
        }
        element = elements->parent(*element);
    }
    return std::nullopt;
}

QStringList FolderPeek::topLevelEntries(const QString& folder, int max) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<QFileInfo> sorted(entries.begin(), entries.end());
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        if (a.isDir() != b.isDir()) return a.isDir();
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
    QStringList out;
    for (const QFileInfo& e : sorted) {
        if (out.size() >= max) break;
        out << e.absoluteFilePath();
    }
    return out;
}

void FolderPeek::showPanel(const QString& folder, const QPointF& point) {
    if (!panel_) {
        if (!panels_) return;
        panel_ = panels_->make();
        if (!panel_) return;
    }
    panel_->update(QFileInfo(folder).fileName(), topLevelEntries(folder), [this](const QString& entry) {
        if (auto* w = services_.workspace) w->openFile(entry);
        hidePanel();
    });
    panel_->setOrigin(panelOrigin(services_.screens, panel_->size(), anchorFolderRect_, point));
    panel_->orderFront();
}

QPointF FolderPeek::panelOrigin(platform::Screens* screens, const QSizeF& size,
                                const std::optional<QRectF>& anchorRect, const QPointF& p) {
    const double w = size.width(), h = size.height();
    // Above the folder (or the point), centred on it; below it when the top has no room.
    double x = (anchorRect ? anchorRect->center().x() : p.x()) - w / 2;
    double y = (anchorRect ? anchorRect->top() : p.y()) - 16 - h;
    std::optional<platform::Screen> screen;
    if (screens) {
        screen = screens->screenContaining(p);
        if (!screen) screen = screens->primary();
    }
    if (!screen) return {x, y};
    const QRectF v = screen->visibleFrame;
    const double minX = v.left(), maxX = v.right(), minY = v.top(), maxY = v.bottom();
    if (y < minY + 8) y = (anchorRect ? anchorRect->bottom() : p.y()) + 16;
    x = std::min(std::max(x, minX + 8), maxX - w - 8);
    y = std::min(std::max(y, minY + 8), maxY - h - 8);
    return {x, y};
}

void FolderPeek::hidePanel() {
    currentURL_.reset();
    anchorFolderRect_.reset();
    isSticky_ = false;
    stickyEntered_ = false;
    if (panel_) panel_->orderOut();
}

} // namespace tovrika
