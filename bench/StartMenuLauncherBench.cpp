// The launcher window at every keystroke: the matches and the rows they give, with their icons,
// over 500 desktop entries.
#include "platform/sim/SimWorld.h"
#include "startmenu/launcher/AppLauncher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tovrika::startmenu;

static void BM_LauncherWindowPerCharacter(benchmark::State& state) {
    QTemporaryDir dir;
    for (int i = 0; i < 500; ++i) {
        QFile f(dir.filePath(QString("app%1.desktop").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(QString("[Desktop Entry]\nType=Application\nName=Terminal Tool %1\nExec=/usr/bin/app%1\n"
                        "Icon=app%1\n")
                    .arg(i)
                    .toUtf8());
    }
    AppLauncher& launcher = AppLauncher::shared();
    launcher.setSourcesProvider([&] {
        AppSources s;
        s.desktopFolders = {dir.path()};
        s.locale = "C";
        return s;
    });
    launcher.open();
    const QString typed = "terminal";
    int n = 0;
    for (auto _ : state) {
        launcher.field()->setText(typed.left(n % typed.size() + 1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (launcher.rows().size() != 8) state.SkipWithError("expected eight rows");
        ++n;
    }
    launcher.close();
}
BENCHMARK(BM_LauncherWindowPerCharacter)->Unit(benchmark::kMicrosecond);

// Opening the launcher once the applications are known: 2,000 entries, kept between openings.
static void BM_LauncherOpenWith2000Entries(benchmark::State& state) {
    QTemporaryDir dir;
    for (int i = 0; i < 2000; ++i) {
        QFile f(dir.filePath(QString("app%1.desktop").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(QString("[Desktop Entry]\nType=Application\nName=Tool %1\nExec=/usr/bin/app%1\nIcon=app%1\n")
                    .arg(i)
                    .toUtf8());
    }
    AppLauncher& launcher = AppLauncher::shared();
    launcher.setSourcesProvider([&] {
        AppSources s;
        s.desktopFolders = {dir.path()};
        s.locale = "C";
        return s;
    });
    launcher.open(); // the first scan
    launcher.close();
    for (auto _ : state) {
        launcher.open();
        if (launcher.model().allApps().size() != 2000) state.SkipWithError("expected 2,000 applications");
        state.PauseTiming();
        launcher.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LauncherOpenWith2000Entries)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A scheduler and screens for the launcher; the applications come from the real folders above.
    tovrika::platform::sim::SimWorld world;
    world.install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
