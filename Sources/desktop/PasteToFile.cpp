#include "desktop/PasteToFile.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

namespace tovrika {
namespace {
int runCount = 0;
}

bool PasteToFile::isFrontmostFileManager() {
    auto front = platform::service<platform::Workspace>().frontmostApplication();
    if (!front) return false;
    static const QStringList keywords = {"finder", "nautilus", "files", "dolphin", "thunar", "nemo", "caja", "pcmanfm"};
    const QString name = front->name.toLower();
    const QString bundleName = front->bundlePath.section('/', -1).section('.', 0, 0).toLower();
    for (const QString& k : keywords)
        if (name == k || bundleName == k || name.startsWith(k + ' ')) return true;
    return false;
}

// Reading the clipboard's types arrives with the clipboard work; until then nothing counts as
// fileable, so the paste keys reach the application.
bool PasteToFile::clipboardHasFileableContent() { return false; }

void PasteToFile::run() { ++runCount; }
int PasteToFile::runs() { return runCount; }

QString PasteToFile::stagingDir() { return platform::Paths::temporary() + "/Tovrika-paste"; }

} // namespace tovrika
