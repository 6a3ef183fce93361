// Test helper: a console in a process of its own that enters the lines it reads from its standard
// input, one per turn of the event loop as Enter presses come, each as the input line enters it
// (a formula block, every block evaluated again, the state saved), and prints "entered N" after
// each once its save is on disk. Its state is saved where the program saves it: a store folder and
// coalesced defaults. When its standard input ends it quits, as the program does, once the lines
// read are entered. It prints "pid N" first, N being its process id as it sees it.
// Usage: tovrika_console_writer <store folder> <preferences folder> <journal bytes per snapshot>
//        tovrika_console_writer --hold <lock file>
//          takes the lock as a copy of the program does, prints "held", and keeps it until its
//          standard input ends.
#include "calculator/console/ConsoleWorkspace.h"
#include "platform/FileLock.h"
#include "platform/Services.h"
#include "platform/linux/FileDefaults.h"
#include "platform/linux/QtScheduler.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace tovrika;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--hold")) {
        platform::FileLock lock(args[2]);
        if (!lock.acquire(60000)) return 3;
        std::printf("held\n");
        std::fflush(stdout);
        char buffer[256];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        return 0;
    }
    if (args.size() != 4) return 2;
    platform::linux_backend::QtScheduler scheduler;
    platform::linux_backend::FileDefaults defaults(args[2], QStringLiteral("com.kolbar.ostrevan-calculator"),
                                                   platform::linux_backend::FileDefaults::Writes::coalesced,
                                                   &scheduler);
    auto store = std::make_shared<ConsoleStore>(args[1]);
    store->setCompactBytes(args[3].toLongLong());
    ConsolePlotImages plots;
    plots.plotImage = [](const CompiledFunction& fn, const QString&, const ConsoleLook&) {
        QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, std::clamp(int(16 - 4 * fn(x / 4.0 - 8)), 0, 31), qRgb(0, 0, 255));
        return image;
    };
    ScriptEvaluator evaluator;
    ConsoleWorkspace ws(defaults, evaluator, plots, store);
    ws.restoreOnce();
    // Its process id as it sees it (1 in a namespace of its own).
    std::printf("pid %lld\n", static_cast<long long>(::getpid()));
    std::fflush(stdout);

    QByteArray pending;
    int entered = 0;
    bool scheduled = false;
    bool ended = false;
    std::function<void()> enterNext = [&] {
        scheduled = false;
        const qsizetype end = pending.indexOf('\n');
        if (end < 0) {
            if (ended) app.quit();
            return;
        }
        const QString line = QString::fromUtf8(pending.left(end));
        pending.remove(0, end + 1);
        ws.consoleSubmit(line);
        // What it keeps while another copy has the folder is written off this thread: on disk first.
        store->waitForWrites(ConsoleStore::Writes::kept);
        std::printf("entered %d\n", ++entered);
        std::fflush(stdout);
        if (pending.contains('\n') || ended) {
            scheduled = true;
            QTimer::singleShot(0, enterNext);
        }
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            ended = true;
            if (!scheduled) {
                scheduled = true;
                QTimer::singleShot(0, enterNext);
            }
            return;
        }
        pending.append(buffer, n);
        if (!scheduled) {
            scheduled = true;
            QTimer::singleShot(0, enterNext);
        }
    });
    return app.exec();
}
