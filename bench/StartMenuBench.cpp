// The launcher scans the applications folders at every opening and filters at every keystroke,
// both on the main thread.
#include "platform/linux/XdgApplications.h"
#include "startmenu/AppCatalog.h"
#include "startmenu/LauncherModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tovrika::startmenu;

namespace {

const char* const words[] = {"Text",   "Image",   "Music",    "Mail",    "Terminal", "Office",
                             "Chess",  "Viewer",  "Editor",   "Player",  "Manager",  "Monitor",
                             "Studio", "Browser", "Settings", "Calendar"};

// 500 entries over a user and a system folder, with translated names and categories as installed
// systems carry them.
struct Fixture {
    QTemporaryDir dir;
    AppSources sources;
    tovrika::platform::linux_backend::XdgApplications applications;
    Fixture() {
        sources.desktopFolders = {dir.filePath("user"), dir.filePath("system")};
        sources.locale = "de_DE";
        QDir().mkpath(sources.desktopFolders[0]);
        QDir().mkpath(sources.desktopFolders[1]);
        for (int i = 0; i < 500; ++i) {
            const QString name = QString("%1 %2 %3").arg(words[i % 16], words[(i / 16) % 16]).arg(i);
            QFile f(QString("%1/app%2.desktop").arg(sources.desktopFolders[i % 10 == 0 ? 0 : 1]).arg(i));
            f.open(QIODevice::WriteOnly);
            f.write(
                QString(
                    "[Desktop Entry]\nType=Application\nName=%1\nName[de]=%1 de\nName[fr]=%1 fr\n"
                    "GenericName=Tool\nComment=Does things\nExec=/usr/bin/app%2 %U\nIcon=app%2\n"
                    "Categories=Office;Utility;\nMimeType=text/plain;\n\n[Desktop Action New]\nName=New\n")
                    .arg(name)
                    .arg(i)
                    .toUtf8());
        }
    }
};

} // namespace

static void BM_ScanApplications500(benchmark::State& state) {
    Fixture fx;
    for (auto _ : state) {
        auto apps = scanApplications(fx.applications, fx.sources);
        if (apps.size() != 500) state.SkipWithError("scan lost entries");
        benchmark::DoNotOptimize(apps);
    }
}
BENCHMARK(BM_ScanApplications500)->Unit(benchmark::kMillisecond);

// One keystroke: the query grows by a character and the matches are recomputed.
static void BM_FilterPerCharacter(benchmark::State& state) {
    Fixture fx;
    LauncherModel model;
    model.setApps(scanApplications(fx.applications, fx.sources));
    const QString typed = "terminal";
    int n = 0;
    for (auto _ : state) {
        model.updateResults(typed.left(n % typed.size() + 1));
        benchmark::DoNotOptimize(model.matches());
        ++n;
    }
}
BENCHMARK(BM_FilterPerCharacter)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
