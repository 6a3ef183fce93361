// Opening the hover preview panel must fit in one frame (16 ms): one card per window, each with its
// cached image, on the simulated desktop with ten windows.
#include "platform/Services.h"
#include "platform/sim/SimWorld.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/TaskbarThumbnailsPanel.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace tovrika;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    platform::sim::SimWorld world;
    world.install();
    platform::RunningApplication editor;
    editor.pid = 500;
    editor.bundleIdentifier = "com.example.editor";
    editor.name = "Editor";
    world.workspace->launch(editor);
    QImage image(380, 224, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0xcc));
    for (int i = 0; i < 10; ++i) {
        const auto n = world.windowSystem.windows->open(500, "Editor", QString("Document %1").arg(i),
                                                        QRectF(40 * i, 30 * i, 900, 600));
        TaskbarThumbnails::shared().remember(image, n, "com.example.editor", QString("Document %1").arg(i));
    }
    auto& panel = TaskbarThumbnailsPanel::shared();
    const TaskbarThumbnailsPanel::IconHover button{500, QRectF(600, 0, 44, 40)};
    benchmark::RegisterBenchmark("PreviewPanel/open with 10 cached windows", [&](benchmark::State& state) {
        for (auto _ : state) {
            panel.mouseMoved(button.rect.center(), button, true);
            world.scheduler->advance(TaskbarThumbnailsPanel::showDelay);
            if (panel.cards().size() != 10) state.SkipWithError("the panel did not open with 10 cards");
            QApplication::processEvents(); // lay out and paint the shown panel
            state.PauseTiming();
            panel.dismiss(false, false);
            panel.mouseMoved({1500, 700}, std::nullopt, false);
            world.scheduler->runPending();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    panel.dismiss(false, false);
    platform::services().clear();
    return 0;
}
