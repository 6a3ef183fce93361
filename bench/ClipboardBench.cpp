// The clipboard is polled every 0.4 s on the main thread: recording a copied 4000 × 4000 picture
// must not stall it. The poll decodes the picture on the main thread; the PNG file is written (and
// encoded, when the clipboard held another format) on the store's worker thread. Loading a full
// store at start reads the index and only the image headers.
#include "clipboard/ClipboardHistory.h"
#include "platform/Services.h"
#include "platform/sim/SimDefaults.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/VirtualScheduler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tovrika;
using Item = platform::Pasteboard::Item;

namespace {

// A photo-like picture: noise over a gradient, so the PNG is not trivially small.
QImage photo(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x)
            line[x] = qRgb((x * 255 / size + rng.bounded(16)) & 255, (y * 255 / size) & 255, rng.bounded(32));
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Records what `next` puts on the simulated clipboard at each iteration; the worker's writes are
// waited for outside the timing unless `waitForWorker` counts them in.
template <typename Next> void record(benchmark::State& state, Next next, bool waitForWorker) {
    QTemporaryDir dir;
    auto pasteboard = std::make_shared<platform::sim::SimPasteboard>();
    platform::services().clear();
    platform::services().install<platform::Defaults>(std::make_shared<platform::sim::SimDefaults>());
    platform::services().install<platform::Scheduler>(std::make_shared<platform::sim::VirtualScheduler>());
    platform::services().install<platform::Pasteboard>(pasteboard);
    ClipboardHistory history(platform::service<platform::Scheduler>(),
                             platform::service<platform::Defaults>(), pasteboard.get());
    history.setStoreFolder(dir.path());
    history.start();
    for (auto _ : state) {
        pasteboard->writeItems({next()});
        history.poll();
        if (waitForWorker) history.store()->waitForWrites();
        state.PauseTiming();
        history.store()->waitForWrites();
        state.ResumeTiming();
    }
    history.store()->waitForWrites();
}

void recordImage(benchmark::State& state, const char* type, const QByteArray& data, bool waitForWorker) {
    record(
        state,
        [&] {
            return Item{{type, data}};
        },
        waitForWorker);
}

void recordText(benchmark::State& state, const QList<QByteArray>& texts, int& n) {
    record(
        state,
        [&] {
            return Item{{"text/plain", texts[n++ % texts.size()]}};
        },
        false);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QImage picture = photo(4000);
    const QByteArray png = encoded(picture, "PNG");
    const QByteArray bmp = encoded(picture, "BMP");

    // A copied line of text with a full history of 20: the index and its disk sync are the writer's.
    benchmark::RegisterBenchmark("Poll/text copy, main thread", [&](benchmark::State& s) {
        int n = 0;
        const QByteArray text = "a copied line of text ";
        QList<QByteArray> texts;
        for (int i = 0; i < 64; ++i)
            texts << text + QByteArray::number(i);
        recordText(s, texts, n);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Poll/4000x4000 PNG, main thread", [&](benchmark::State& s) {
        recordImage(s, "image/png", png, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Poll/4000x4000 BMP, main thread (PNG encoded on the worker)",
                                 [&](benchmark::State& s) { recordImage(s, "image/bmp", bmp, false); })
        ->Iterations(5) // each one waits for the worker's encoding outside the timing
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Poll/4000x4000 BMP, until the worker wrote the PNG",
                                 [&](benchmark::State& s) { recordImage(s, "image/bmp", bmp, true); })
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);

    // A full store: 20 entries, half of them 4000 × 4000 pictures.
    QTemporaryDir full;
    {
        ClipboardStore store(full.path(), platform::services().find<platform::Scheduler>());
        store.load();
        QList<RichEntry> entries;
        for (int i = 0; i < 20; ++i) {
            if (i % 2 == 0) {
                RichEntry e = RichEntry::makeImage(picture);
                entries.append(e);
                store.save(entries, &e, png);
                store.waitForWrites();
                entries.last().image = QImage();
            } else {
                entries.append(RichEntry::makeText(QString("entry %1 ").arg(i).repeated(200)));
            }
        }
        store.save(entries);
    }
    benchmark::RegisterBenchmark("Start/load a full store (20 entries, 10 pictures of 4000x4000)",
                                 [&](benchmark::State& s) {
                                     for (auto _ : s) {
                                         ClipboardStore store(
                                             full.path(), platform::services().find<platform::Scheduler>());
                                         benchmark::DoNotOptimize(store.load());
                                     }
                                 })
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
