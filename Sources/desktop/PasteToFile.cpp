#include "desktop/PasteToFile.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

namespace tovrika {
namespace {
struct State {
    int runCount = 0;
};
State& state() {
    return platform::processWide<State>();
}
} // namespace

bool PasteToFile::isFrontmostFileManager() {
    auto front = platform::service<platform::Workspace>().frontmostApplication();
    if (!front) return false;
    static const QStringList keywords = {"finder", "nautilus", "files", "dolphin",
                                         "thunar", "nemo",     "caja",  "pcmanfm"};
    const QString name = front->name.toLower();
    const QString bundleName = front->bundlePath.section('/', -1).section('.', 0, 0).toLower();
    for (const QString& k : keywords)
        if (name == k || bundleName == k || name.startsWith(k + ' ')) return true;
    return false;
}

bool PasteToFile::clipboardHasFileableContent() {
    auto* pasteboard = platform::services().find<platform::Pasteboard>();
    if (!pasteboard) return false;
    const auto items = pasteboard->items();
    // Files already on the clipboard paste as themselves.
    for (const auto& item : items)
        if (item.contains("text/uri-list") && item.value("text/uri-list").trimmed().startsWith("file:"))
            return false;
    for (const auto& item : items)
        if (item.contains("image/png") || item.contains("image/tiff")) return true;
    const auto text = pasteboard->string();
    return text && !text->isEmpty();
}

void PasteToFile::run() {
    ++state().runCount;
}
int PasteToFile::runs() {
    return state().runCount;
}

QString PasteToFile::stagingDir() {
    return platform::Paths::temporary() + "/Tovrika-paste";
}

} // namespace tovrika
