#include "desktop/FinderWindowWatcher.h"
#include "desktop/WorkspaceIcons.h"
#include "platform/Accessibility.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/UiElements.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace tovrika {

namespace {
const QString kLog = QStringLiteral("Tovrika file manager watcher: ");

// The file manager as the log names it: its own name, else its program's.
QString shownName(const platform::RunningApplication& app) {
    if (!app.name.isEmpty()) return app.name;
    const QString program = QFileInfo(app.executablePath).fileName();
    return program.isEmpty() ? QStringLiteral("the file manager") : program;
}

std::optional<QString> existingFolder(QString text) {
    text = text.trimmed();
    if (text.startsWith("file://")) {
        const QUrl url(text);
        if (!url.isLocalFile()) return std::nullopt;
        text = url.toLocalFile();
    } else if (text == "~" || text.startsWith("~/")) {
        text = platform::Paths::home() + text.mid(1);
    }
    if (!QDir::isAbsolutePath(text)) return std::nullopt;
    const QFileInfo info(text);
    if (!info.isDir()) return std::nullopt;
    return QDir::cleanPath(info.absoluteFilePath());
}
} // namespace

FinderWindowWatcher::~FinderWindowWatcher() {
    if (launchToken_ && services_.workspace) services_.workspace->removeObserver(*launchToken_);
    stopPolling();
}

bool FinderWindowWatcher::isFileManager(const platform::RunningApplication& app) {
    for (const QString& candidate :
         {app.name, QFileInfo(app.bundlePath).fileName(), QFileInfo(app.executablePath).fileName(),
          QFileInfo(app.desktopEntryPath).completeBaseName(), app.bundleIdentifier}) {
        if (!candidate.isEmpty() && isFileManagerName(candidate.toLower())) return true;
    }
    return false;
}

std::optional<QString> FinderWindowWatcher::folderFromTitle(const QString& title) {
    if (auto folder = existingFolder(title)) return folder;
    // "Folder - File Manager": the part before the last separator.
    // Compiled once; matching with a const expression is thread-safe.
    static const QRegularExpression separator(QStringLiteral("\\s+[-–—]\\s+(?!.*\\s+[-–—]\\s+)"));
    const auto match = separator.match(title);
    if (match.hasMatch()) return existingFolder(title.left(match.capturedStart()));
    return std::nullopt;
}

std::optional<QString> FinderWindowWatcher::folderOf(platform::UiElements* elements,
                                                     const platform::WindowElement& window) {
    if (elements)
        if (auto folder = elements->windowLocation(window)) return existingFolder(*folder);
    auto folder = folderFromTitle(window.title);
    if (!folder)
        platform::logOnce(
            QStringLiteral("finder-no-location-%1").arg(window.pid),
            kLog + QStringLiteral("process %1 tells no location of its windows and its titles hold no "
                                  "path; their folders are not known")
                       .arg(window.pid));
    return folder;
}

void FinderWindowWatcher::start() {
    if (started_) return;
    started_ = true;
    attachToFinder();
    if (auto* w = services_.workspace)
        launchToken_ =
            w->addObserver([this](platform::Workspace::Event event, const platform::RunningApplication& app) {
                onWorkspaceEvent(event, app);
            });
}

void FinderWindowWatcher::onWorkspaceEvent(platform::Workspace::Event event,
                                           const platform::RunningApplication& app) {
    if (event == platform::Workspace::Event::launched && isFileManager(app)) {
        attachedPid_ = 0;
        attachToFinder();
    } else if (event == platform::Workspace::Event::terminated && app.pid == attachedPid_) {
        attachedPid_ = 0;
        if (fileManagers(services_.workspace).isEmpty()) {
            // Nothing to look at until a file manager runs again.
            stopPolling();
            known_.clear();
        } else {
            attachToFinder();
        }
    }
}

QList<platform::RunningApplication> FinderWindowWatcher::fileManagers(platform::Workspace* workspace) {
    QList<platform::RunningApplication> out;
    if (workspace)
        for (const auto& app : workspace->runningApplications())
            if (!app.terminated && isFileManager(app)) out << app;
    return out;
}

void FinderWindowWatcher::attachToFinder() {
    const auto managers = fileManagers(services_.workspace);
    if (managers.isEmpty()) {
        platform::log(kLog + "no file manager running yet");
        return;
    }
    if (managers.first().pid == attachedPid_) return;
    attachedPid_ = managers.first().pid;
    auto* s = services_.scheduler;
    if (!s || !services_.accessibility) {
        platform::log(kLog + "cannot watch the windows of " + shownName(managers.first()));
        return;
    }
    if (!poll_ && !listToken_) {
        // Windows open before we attached are not new; those of a file manager launched while we
        // watch are (it was started to show them).
        known_ = currentWindows();
        if (auto* ws = services_.windowServer) listToken_ = ws->addListObserver([this] { checkWindows(); });
        if (!listToken_) {
            platform::logOnce(QStringLiteral("finder-window-poll"),
                              kLog + "the window system tells no window-list changes; looking every second");
            poll_ = s->repeating(pollInterval, [this] { checkWindows(); });
        }
    }
    platform::log(kLog + QString("attached to %1 pid=%2").arg(shownName(managers.first())).arg(attachedPid_));
}

QSet<platform::WindowNumber> FinderWindowWatcher::currentWindows() const {
    QSet<platform::WindowNumber> numbers;
    if (auto* a = services_.accessibility)
        for (const auto& app : fileManagers(services_.workspace))
            if (auto list = a->readableWindows(app.pid))
                for (const auto& e : *list)
                    numbers.insert(e.number);
    return numbers;
}

void FinderWindowWatcher::checkWindows() {
    auto* a = services_.accessibility;
    auto* s = services_.scheduler;
    if (!a || !s) return;
    QSet<platform::WindowNumber> now;
    for (const auto& app : fileManagers(services_.workspace)) {
        const auto list = a->readableWindows(app.pid);
        if (!list) {
            // Unreadable this time: its windows stay known until the next look.
            for (auto n : std::as_const(known_))
                now.insert(n);
            continue;
        }
        for (const auto& e : *list) {
            now.insert(e.number);
            if (known_.contains(e.number)) continue;
            // A new window's title settles a moment after it maps.
            const platform::WindowNumber number = e.number;
            s->after(settleDelay, [this, number] { queryAndReport(number); });
        }
    }
    known_ = now;
}

void FinderWindowWatcher::queryAndReport(platform::WindowNumber number) {
    auto* a = services_.accessibility;
    if (!a) return;
    const auto element = a->window(number);
    if (!element) return;
    const auto folder = folderOf(services_.elements, *element);
    if (!folder) return;
    platform::log(kLog + "window opened for " + *folder);
    if (onFolderOpened) onFolderOpened(*folder);
}

QList<FinderWindowWatcher::FileManagerWindow> FinderWindowWatcher::openWindows() const {
    QList<FileManagerWindow> out;
    auto* w = services_.workspace;
    auto* a = services_.accessibility;
    if (!w || !a) return out;
    for (const auto& app : w->runningApplications()) {
        if (app.terminated || !isFileManager(app)) continue;
        for (const auto& e : a->windows(app.pid))
            out.append({e.number, app.pid, e.title, folderOf(services_.elements, e)});
    }
    return out;
}

void FinderWindowWatcher::stopPolling() {
    auto* s = services_.scheduler;
    if (s && poll_) s->cancel(*poll_);
    poll_.reset();
    auto* ws = services_.windowServer;
    if (ws && listToken_) ws->removeListObserver(*listToken_);
    listToken_.reset();
}

} // namespace tovrika
