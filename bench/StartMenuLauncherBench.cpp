// The launcher window at every keystroke: the matches and the rows they give, with their icons,
// over 500 desktop entries.
#include "platform/Applications.h"
#include "platform/Bundle.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "platform/linux/XdgApplications.h"
#include "platform/sim/SimWorld.h"
#include "startmenu/launcher/AppLauncher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tovrika::startmenu;

// `count` desktop entries named "<prefix> N" in `dir`, given to `launcher` as its only folder.
// The world's services, as the launcher finds them in the program.
static tovrika::startmenu::AppLauncherServices launcherServices() {
    auto& r = tovrika::platform::services();
    using namespace tovrika::platform;
    return {r.find<Applications>(), r.find<Scheduler>(), r.find<Workspace>(),
            r.find<Screens>(),      r.find<Bundle>(),    r.find<GlobalPointer>()};
}

static void pointAt(AppLauncher& launcher, const QTemporaryDir& dir, int count, const QString& prefix) {
    for (int i = 0; i < count; ++i) {
        QFile f(dir.filePath(QString("app%1.desktop").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(QString("[Desktop Entry]\nType=Application\nName=%2 %1\nExec=/usr/bin/app%1\nIcon=app%1\n")
                    .arg(i)
                    .arg(prefix)
                    .toUtf8());
    }
    const QString folder = dir.path();
    launcher.setSourcesProvider([folder] {
        AppSources s;
        s.desktopFolders = {folder};
        s.locale = "C";
        return s;
    });
}

static void BM_LauncherWindowPerCharacter(benchmark::State& state) {
    QTemporaryDir dir;
    AppLauncher launcher{launcherServices()};
    pointAt(launcher, dir, 500, "Terminal Tool");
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
    AppLauncher launcher{launcherServices()};
    pointAt(launcher, dir, 2000, "Tool");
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
    tovrika::platform::services().install<tovrika::platform::Applications>(
        std::make_shared<tovrika::platform::linux_backend::XdgApplications>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
