#include "clipboard/PasteToFile.h"
#include "api/FileManagerNames.h"
#include "api/ShellActions.h"
#include "platform/EventTaps.h"
#include "platform/FileReadWatch.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>
#include <unistd.h>

namespace tovrika {

using platform::Pasteboard;

namespace {

// The tag the program's own synthetic keystrokes carry, so its event tap lets them through.
constexpr qint64 syntheticEventTag = 0x54564B53;

QString tr(const char* text) {
    return QCoreApplication::translate("tovrika::PasteToFile", text);
}

// A path for `stem` + `suffix` that no file uses yet: two pastes in one second get
// "…_09-05-07.jpg" and "…_09-05-07-2.jpg".
QString freshPath(const QString& folder, const QString& stem, const QString& suffix) {
    QString path = folder + '/' + stem + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + '/' + stem + '-' + QString::number(n) + suffix;
    return path;
}

// Whether the file manager has read a staged file, watched until it has or the limit passed.
struct Taken {
    std::unique_ptr<platform::FileReadWatch> watch;
    bool read = false;
};

bool offersType(const QList<Pasteboard::Item>& items, const char* type) {
    for (const Pasteboard::Item& item : items)
        if (item.contains(type)) return true;
    return false;
}

} // namespace

bool PasteToFile::isFrontmostFileManager(platform::Workspace& workspace) {
    auto front = workspace.frontmostApplication();
    if (!front) return false;
    QStringList candidates;
    if (!front->name.isEmpty()) candidates << front->name.toLower();
    if (!front->bundlePath.isEmpty()) candidates << QFileInfo(front->bundlePath).fileName().toLower();
    for (const QString& candidate : candidates)
        if (isFileManagerName(candidate)) return true;
    return false;
}

bool PasteToFile::clipboardHasFileableContent(Pasteboard* pasteboard) {
    if (!pasteboard) return false;
    const auto items = pasteboard->items();
    // Files already on the clipboard paste as themselves.
    if (offersType(items, Pasteboard::uriList)) return false;
    if (offersType(items, "image/png") || offersType(items, "image/tiff")) return true;
    const auto text = pasteboard->string();
    return text && !text->isEmpty();
}

QString PasteToFile::stagingDir() {
    return platform::Paths::temporary() + "/Tovrika-paste";
}

QString PasteToFile::timestamp(platform::Scheduler& scheduler) {
    return QLocale::c().toString(scheduler.currentDateTime(), "yyyy-MM-dd_HH-mm-ss");
}

namespace {
// The staging folder, made private to this user. The temporary directory may be shared: a folder
// of that name that is a link or belongs to someone else is not used.
std::optional<QString> privateStagingDir() {
    const QString dir = PasteToFile::stagingDir();
    if (platform::Paths::ensurePrivate(dir).isEmpty()) {
        platform::log("Tovrika PasteToFile: staging folder is not ours: " + dir);
        return std::nullopt;
    }
    return dir;
}
} // namespace

std::optional<PasteToFile::Staged> PasteToFile::stageClipboard(const QList<Pasteboard::Item>& items,
                                                               platform::Scheduler& scheduler) {
    const QString stamp = timestamp(scheduler);
    if (offersType(items, "image/png") || offersType(items, "image/tiff")) {
        QImage image;
        for (const char* type : {"image/png", "image/tiff"})
            for (const Pasteboard::Item& item : items)
                if (image.isNull() && item.contains(type)) image.loadFromData(item.value(type));
        QByteArray jpeg;
        if (!image.isNull()) {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 90)) jpeg.clear();
        }
        if (!jpeg.isEmpty()) {
            const auto dir = privateStagingDir();
            if (!dir) return std::nullopt;
            const QString path = freshPath(*dir, stamp, ".jpg");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
                platform::log("Tovrika PasteToFile: jpg write failed: " + file.errorString());
                return std::nullopt;
            }
            return Staged{path, tr("Pasted image as JPG")};
        }
    }
    std::optional<QString> text;
    for (const Pasteboard::Item& item : items)
        if (!text && item.contains(Pasteboard::plainText))
            text = QString::fromUtf8(item.value(Pasteboard::plainText));
    if (text && !text->isEmpty()) {
        const auto dir = privateStagingDir();
        if (!dir) return std::nullopt;
        const QString path = freshPath(*dir, stamp, ".md");
        QSaveFile file(path);
        const QByteArray bytes = text->toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            platform::log("Tovrika PasteToFile: md write failed: " + file.errorString());
            return std::nullopt;
        }
        return Staged{path, tr("Pasted text as MD")};
    }
    return std::nullopt;
}

void PasteToFile::run(ShellMessages& messages, platform::Scheduler& scheduler, Pasteboard* pasteboard,
                      platform::EventTaps* taps, platform::EditActions* textPaste) {
    if (!pasteboard) return;
    const QList<Pasteboard::Item> snapshot = pasteboard->items();
    const std::optional<Staged> staged = stageClipboard(snapshot, scheduler);
    if (!staged) {
        messages.showMessage(tr("Clipboard is empty"));
        return;
    }
    // The staged file and the restore are the suite's own momentary content: the clipboard
    // history must not record either.
    const QByteArray url = QUrl::fromLocalFile(staged->path).toEncoded();
    pasteboard->clearContents();
    // The path as text too, for a paste into a terminal or a text field.
    const QString path = QDir::toNativeSeparators(staged->path);
    pasteboard->writeItems({Pasteboard::Item{{Pasteboard::uriList, url + "\r\n"},
                                             {"x-special/gnome-copied-files", "copy\n" + url},
                                             {Pasteboard::plainText, path.toUtf8()},
                                             {Pasteboard::transientMarker, "1"}}});
    const qint64 ourChange = pasteboard->changeCount();
    if (textPaste) textPaste->preparePaste(path);
    const platform::KeyCombination paste =
        textPaste ? textPaste->pasteKey()
                  : platform::KeyCombination{platform::KeyCode::V, platform::EventFlags::Command};
    const bool asText = textPaste != nullptr;
    // The clipboard goes back once the file manager has read the staged file, so has read the
    // clipboard before: a busy one asks for it later than any fixed wait. The user's copy made
    // meanwhile stays.
    auto restore = [pb = pasteboard, snapshot, ourChange] {
        if (snapshot.isEmpty() || pb->changeCount() != ourChange) return;
        QList<Pasteboard::Item> restored = snapshot;
        restored.first().insert(Pasteboard::transientMarker, "1");
        pb->clearContents();
        pb->writeItems(restored);
    };
    scheduler.after(pasteDelay, [&messages, &scheduler, taps, paste, asText, restore, path = staged->path,
                                 message = staged->hudMessage] {
        bool restoreOnRead = false;
        if (taps && asText) {
            // The path is what is pasted; no program need read the file.
            messages.showMessage(message);
        } else if (taps) {
            // Said once the file manager has read the staged file, that is, copied it into its
            // folder: a paste that never arrives is not reported as done.
            auto taken = std::make_shared<Taken>();
            taken->watch = std::make_unique<platform::FileReadWatch>(
                path, [&messages, weak = std::weak_ptr<Taken>(taken), message, restore] {
                    if (auto t = weak.lock()) t->read = true;
                    messages.showMessage(message);
                    restore();
                });
            if (!taken->watch->watching()) {
                taken->watch.reset();
                messages.showMessage(message);
            } else {
                restoreOnRead = true;
                scheduler.after(takeLimit, [taken, path, restore] {
                    if (taken->read) return;
                    platform::log("Tovrika PasteToFile: no program took the staged file " + path);
                    taken->watch.reset();
                    restore();
                });
            }
        }
        if (taps) {
            const platform::EventSource source{syntheticEventTag};
            for (bool down : {true, false}) {
                platform::Event key = platform::Event::keyboard(&source, paste.keyCode, down);
                key.setFlags(paste.flags);
                taps->post(key);
            }
        }
        if (!restoreOnRead) scheduler.after(restoreDelay, restore);
    });
}

} // namespace tovrika
