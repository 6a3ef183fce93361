// Opening the hover preview panel must fit in one frame (16 ms): one card per window, each with its
// cached image, on the simulated desktop with ten windows. With an X server of its own it also
// times reading a covered window's own pixels through Composite, and measures what 100 watched,
// idle windows cost this process per second (it should be nothing: no timers, no damage).
#include "app/Settings.h"
#include "platform/Services.h"
#include "platform/sim/SimWorld.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/TaskbarThumbnailsPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

#ifdef TOVRIKA_BENCH_X11
#include "X11Session.h"
#include "platform/Scheduler.h"
#include "platform/x11/X11WindowSystem.h"
#endif

using namespace tovrika;

namespace {
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

#ifdef TOVRIKA_BENCH_X11
// Its own Xvfb with 100 windows of 900 x 600; the first is covered by the 99 others.
struct X11Part {
    std::unique_ptr<test::X11Session> session;
    std::shared_ptr<platform::x11::X11Windows> windows;
    QList<quint32> ids;
    std::function<void(quint32)> read;
};

std::unique_ptr<X11Part> prepareX11(platform::sim::SimWorld& world) {
    auto part = std::make_unique<X11Part>();
    part->session = std::make_unique<test::X11Session>(true, "1920x1080");
    if (!part->session->started()) {
        std::fprintf(stderr, "no Xvfb with openbox, X11 part skipped: %s\n",
                     qPrintable(part->session->error()));
        return nullptr;
    }
    auto x = std::shared_ptr<platform::x11::X11Connection>(
        platform::x11::X11Connection::open(part->session->display()));
    auto screens = std::make_shared<platform::x11::X11Screens>(x);
    part->windows = std::make_shared<platform::x11::X11Windows>(x, screens, *world.scheduler);
    constexpr int kWindows = 100;
    for (int i = 0; i < kWindows; ++i) {
        QProcess* p =
            part->session->startClient(QString("Window %1").arg(i), 900, 600, i % 2 ? "cc3333" : "3366cc");
        if (!p) return nullptr;
        part->ids << QString::fromLatin1(p->readLine()).trimmed().toUInt(nullptr, 16);
    }
    if (!test::X11Session::waitFor([&] { return part->windows->windowList(true).size() >= kWindows; }, 60))
        return nullptr;
    X11Part* raw = part.get();
    part->read = [raw, &world](quint32 id) {
        bool done = false;
        raw->windows->windowImage(id, [&](const QImage& image) {
            benchmark::DoNotOptimize(TaskbarThumbnails::thumbnailFor(image, QSizeF(image.size())));
            done = true;
        });
        while (!done)
            world.scheduler->runPending();
    };
    benchmark::RegisterBenchmark("WindowContents/read a covered 900x600 window and scale it",
                                 [raw](benchmark::State& state) {
                                     for (auto _ : state)
                                         raw->read(raw->ids.first());
                                 })
        ->Unit(benchmark::kMillisecond);
    return part;
}

// Every window watched (as after each preview was shown once), then five idle seconds.
void measureIdle(X11Part& part) {
    for (quint32 id : part.ids)
        part.read(id);
    auto& contents = part.windows->contents();
    const int eventsBefore = contents.damageEvents();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // A plain event loop, as the running program idles.
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = clock.elapsed() / 1000.0;
    std::printf(
        "WindowContents/idle with %d watched windows: %.3f ms CPU per second, %d damage events in %.1f s\n",
        contents.watchedCount(), (cpuSeconds() - cpuBefore) * 1000 / seconds,
        contents.damageEvents() - eventsBefore, seconds);
}
#endif
} // namespace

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
    Settings settings{*world.defaults, *world.notifications};
    TaskbarThumbnails thumbnails{settings,
                                 world.windowSystem.windows.get(),
                                 world.windowSystem.windows.get(),
                                 *world.workspace,
                                 *world.scheduler,
                                 *world.processes,
                                 *world.permissions};
    TaskbarThumbnailsPanel panel{settings,
                                 thumbnails,
                                 *world.workspace,
                                 *world.scheduler,
                                 *world.windowSystem.screens,
                                 *world.permissions,
                                 *world.defaults,
                                 world.windowSystem.windows.get(),
                                 world.windowSystem.windows.get(),
                                 world.windowSystem.pointer.get()};
    QImage image(380, 224, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0xcc));
    for (int i = 0; i < 10; ++i) {
        const auto n = world.windowSystem.windows->open(500, "Editor", QString("Document %1").arg(i),
                                                        QRectF(40 * i, 30 * i, 900, 600));
        thumbnails.remember(image, n, "com.example.editor", QString("Document %1").arg(i));
    }
    const TaskbarThumbnailsPanel::IconHover button{500, QRectF(600, 1040, 44, 40)};
    benchmark::RegisterBenchmark("PreviewPanel/open with 10 cached windows", [&](benchmark::State& state) {
        for (auto _ : state) {
            panel.mouseMoved(button.rect.center(), button, true);
            world.scheduler->advance(TaskbarThumbnailsPanel::showDelay);
            if (panel.cards().size() != 10) state.SkipWithError("the panel did not open with 10 cards");
            QApplication::processEvents(); // lay out and paint the shown panel
            state.PauseTiming();
            panel.dismiss(false, false);
            panel.mouseMoved({1500, 380}, std::nullopt, false);
            world.scheduler->runPending();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    })->Unit(benchmark::kMillisecond);
#ifdef TOVRIKA_BENCH_X11
    std::unique_ptr<X11Part> x11 = prepareX11(world);
#endif
    benchmark::RunSpecifiedBenchmarks();
    panel.dismiss(false, false);
#ifdef TOVRIKA_BENCH_X11
    if (x11) measureIdle(*x11);
    x11.reset();
#endif
    platform::services().clear();
    return 0;
}
