// Desktop folder icons run on the main thread: a tile is drawn, encoded and stored only for a
// folder whose entry list changed. These measure one tile, one repaint of a folder and a pass over
// a Desktop of twenty folders where nothing changed (what the 30-second rescan costs).
#include "desktop/DesktopFolderIcons.h"
#include "platform/Services.h"
#include "platform/sim/SimFolderIcons.h"
#include "platform/sim/SimWorld.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tovrika;

namespace {

QImage solid(QColor c) {
    QImage i(256, 256, QImage::Format_ARGB32_Premultiplied);
    i.fill(c);
    return i;
}

struct World {
    World() {
        qputenv("HOME", home.path().toUtf8());
        world.install();
        platform::services().install<platform::FolderIcons>(icons);
        desktop = folderIcons.desktopPath();
        QDir().mkpath(desktop);
        for (int f = 0; f < 20; ++f) {
            const QString folder = desktop + QString("/Folder %1").arg(f);
            QDir().mkpath(folder);
            for (int e = 0; e < 30; ++e)
                QFile(folder + QString("/entry %1.txt").arg(e)).open(QIODevice::WriteOnly);
        }
        folderIcons.iconSource = [](const QString&, int) { return solid(Qt::darkCyan); };
    }
    QTemporaryDir home;
    platform::sim::SimWorld world;
    std::shared_ptr<platform::sim::SimFolderIcons> icons = std::make_shared<platform::sim::SimFolderIcons>();
    DesktopFolderIcons folderIcons{world.scheduler.get(), world.defaults.get(), icons.get()};
    QString desktop;
};

void BM_RenderTile(benchmark::State& state) {
    const QList<QImage> icons{solid(Qt::red), solid(Qt::green), solid(Qt::blue), solid(Qt::yellow)};
    for (auto _ : state)
        benchmark::DoNotOptimize(DesktopFolderIcons::renderComposite(icons, QSizeF(512, 512)));
}
BENCHMARK(BM_RenderTile)->Unit(benchmark::kMillisecond);

void BM_RepaintOneFolder(benchmark::State& state) {
    World w;
    auto& icons = w.folderIcons;
    const QString folder = w.desktop + "/Folder 0";
    icons.start();
    w.world.scheduler->runPending();
    for (auto _ : state) {
        icons.forceRefresh(folder); // forgets the fingerprint and the cooldown; runs at the next turn
        w.world.scheduler->runPending();
    }
    icons.stop();
}
BENCHMARK(BM_RepaintOneFolder)->Unit(benchmark::kMillisecond);

void BM_UnchangedPassOverTwentyFolders(benchmark::State& state) {
    World w;
    auto& icons = w.folderIcons;
    icons.applyAll();
    for (auto _ : state) {
        w.world.scheduler->advance(30);
        icons.applyAll();
    }
}
BENCHMARK(BM_UnchangedPassOverTwentyFolders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
