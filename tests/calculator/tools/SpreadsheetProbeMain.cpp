// Drives the spreadsheet page in a real web view on the X display and prints what it saw, one
// "key=value" line each, for SpreadsheetPageTest. With --screenshots DIR it also saves a picture
// of the window in each of the four document tool modes (with --recover: of the ended page).
#include "../window/CalculatorTestServices.h"
#include "app/Settings.h"
#include "calculator/tools/SpreadsheetMode.h"
#include "calculator/tools/ToolModes.h"
#include "calculator/tools/ToolViews.h"
#include "calculator/window/CalculatorAppDelegate.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindows.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SessionInstances.h"
#include "platform/Workspace.h"
#include "platform/linux/LinuxServices.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimWorld.h"
#include "ui/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tovrika;

namespace {

void say(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs a script in the page and waits at most a minute for its result. The answer may come later,
// or when the page goes away (the page then answers every pending script): it lands in state
// shared with the callback, never in this call's stack frame, which is gone by then.
QVariant js(QWebEngineView* view, const QString& source) {
    struct Answer {
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    view->page()->runJavaScript(source, [answer, waiting](const QVariant& v) {
        answer->value = v;
        answer->done = true;
        if (waiting) waiting->quit();
    });
    if (!answer->done) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return answer->value;
}

// Waits until the script gives something other than `unlike`.
QString waitFor(QWebEngineView* view, const QString& source, const QString& unlike, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    QString v;
    do {
        v = js(view, source).toString();
        if (v != unlike) return v;
        spin(100);
    } while (t.elapsed() < ms);
    return v;
}

// Opens each of `workbooks` (with --attack) and prints what the page computed and whether anything
// reached the dialogs, the page's globals or the files and network the test set out as bait.
int attack(CalculatorWindowController* c, ToolDialogs& dialogs, const QStringList& workbooks,
           const QString& secret, const QString& loopback) {
    QString openPath;
    int saves = 0, opens = 0;
    dialogs.openFile = [&](QWidget*, const QString&) { return ++opens, openPath; };
    dialogs.saveFile = [&](QWidget*, const QString&) { return ++saves, QString(); };
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;
    // Waits until every message the page posted so far has reached the application: an open it
    // posts now arrives after them.
    const auto settle = [&] {
        const int before = opens;
        openPath.clear();
        js(view, QStringLiteral("window.spreadsheetOpen()"));
        QElapsedTimer t;
        t.start();
        while (opens == before && t.elapsed() < 30000)
            spin(50);
    };
    const QString grid =
        QStringLiteral("JSON.stringify(window.spreadsheetData().map(function (r, y) {"
                       "  return r.map(function (v, x) { return window.spreadsheetValue(x, y); }); }))");
    const QString bait = QStringLiteral("window.alert = function () { window.__pwned = 'alert'; };");
    waitFor(view, QStringLiteral("typeof window.loadWorkbookBase64"), QStringLiteral("undefined"));

    for (int i = 0; i < workbooks.size(); ++i) {
        js(view, QStringLiteral("window.loadWorkbookBase64('', 'csv')"));
        waitFor(view, QStringLiteral("window.spreadsheetData().length ? 'full' : 'empty'"),
                QStringLiteral("full"));
        js(view, bait);
        openPath = workbooks[i];
        js(view, QStringLiteral("window.spreadsheetOpen()"));
        const QString computed = waitFor(view, grid, QStringLiteral("[]"));
        settle();
        say(qPrintable(QStringLiteral("computed%1").arg(i)), computed);
        say(qPrintable(QStringLiteral("pwned%1").arg(i)),
            js(view, QStringLiteral("String(window.__pwned)")).toString());
    }
    say("saves", QString::number(saves));

    // The last workbook's cells are in the page's storage: a new page shows them without running them.
    c->showMode(CalcMode::matrix);
    c->showMode(CalcMode::table);
    view = SpreadsheetState::of(*c, dialogs).tableWeb();
    waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    js(view, bait);
    say("storedComputed", waitFor(view, grid, QStringLiteral("[]")));
    settle();
    say("storedPwned", js(view, QStringLiteral("String(window.__pwned)")).toString());
    say("storedSaves", QString::number(saves));

    // Even script that runs in the page reaches neither other files nor the network.
    const QString fileUrl = QUrl::fromLocalFile(secret).toString();
    say("xhrFile",
        js(view,
           QStringLiteral("(function () { try { var x = new XMLHttpRequest();"
                          " x.open('GET', %1, false); x.send(); return 'read:' + x.responseText; }"
                          " catch (e) { return 'refused'; } })()")
               .arg(QString::fromUtf8(
                   QJsonDocument(QJsonArray{fileUrl}).toJson(QJsonDocument::Compact).mid(1).chopped(1))))
            .toString());
    js(view, QStringLiteral("window.__fetched = 'pending'; fetch(%1).then(function (r) { return r.text(); })"
                            ".then(function (t) { window.__fetched = 'read:' + t; },"
                            " function () { window.__fetched = 'refused'; })")
                 .arg(QString::fromUtf8(
                     QJsonDocument(QJsonArray{loopback}).toJson(QJsonDocument::Compact).mid(1).chopped(1))));
    say("fetchLoopback", waitFor(view, QStringLiteral("window.__fetched"), QStringLiteral("pending"), 30000));
    say("evalString", js(view, QStringLiteral("(function () { try { return String(eval('6*7')); }"
                                              " catch (e) { return 'refused'; } })()"))
                          .toString());
    say("openWindow", js(view, QStringLiteral("String(window.open('about:blank'))")).toString());
    return 0;
}

// "drawing" while a workbook's show has not ended: some page has not drawn it yet.
const QString showingMark =
    QStringLiteral("Object.keys(localStorage).some(function (key) {"
                   " return key.indexOf('tovrika.spreadsheet.showing') === 0; }) ? 'drawing' : 'drawn'");
const QString statusText = QStringLiteral("document.getElementById('status').textContent");

// Opens each of `workbooks` (with --large) into a page holding a small workbook and prints the
// status the page shows, how long that took, and what the page holds afterwards. With `shots`, saves
// a picture of the window after each.
int large(CalculatorWindowController* c, ToolDialogs& dialogs, const QStringList& workbooks,
          const QString& shots) {
    QString openPath;
    dialogs.openFile = [&](QWidget*, const QString&) { return openPath; };
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;
    waitFor(view, QStringLiteral("typeof window.loadWorkbookBase64"), QStringLiteral("undefined"));
    js(view, QStringLiteral("window.loadWorkbookBase64(btoa('kept,1\\n'), 'csv')"));
    for (int i = 0; i < workbooks.size(); ++i) {
        js(view, QStringLiteral("document.getElementById('status').textContent = ''"));
        openPath = workbooks[i];
        QElapsedTimer t;
        t.start();
        js(view, QStringLiteral("window.spreadsheetOpen()"));
        const QString status = waitFor(view, statusText, QString(), 240000);
        say(qPrintable(QStringLiteral("status%1").arg(i)), status);
        say(qPrintable(QStringLiteral("seconds%1").arg(i)), QString::number(t.elapsed() / 1000));
        say(qPrintable(QStringLiteral("rows%1").arg(i)),
            js(view, QStringLiteral("String(window.spreadsheetData().length)")).toString());
        say(qPrintable(QStringLiteral("first%1").arg(i)),
            js(view, QStringLiteral("JSON.stringify(window.spreadsheetData()[0])")).toString());
        say(qPrintable(QStringLiteral("value%1").arg(i)),
            js(view, QStringLiteral("window.spreadsheetValue(1, 0)")).toString());
        say(qPrintable(QStringLiteral("last%1").arg(i)),
            js(view, QStringLiteral("(function (d) { var r = d[d.length - 1];"
                                    " return window.spreadsheetValue(r.length - 1, d.length - 1); })"
                                    "(window.spreadsheetData())"))
                .toString());
        if (!shots.isEmpty())
            c->window()->grab().save(QDir(shots).filePath(QStringLiteral("table-large%1.png").arg(i)));
    }
    return 0;
}

// While the first window's page is busy, a second window opens its own page, then shows and draws
// a workbook of its own ("c,3"). Prints the second page's status and cells at its start; gives that
// window, or null when it failed or shares the busy page's renderer (it could not run then).
CalculatorWindowController* otherWindowShows(CalculatorWindows& windows, ToolDialogs& dialogs,
                                             QWebEngineView* busy) {
    auto* other = windows.openNew();
    other->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*other, dialogs).tableWeb();
    if (!view || view->page()->renderProcessPid() == busy->page()->renderProcessPid()) return nullptr;
    waitFor(view, QStringLiteral("typeof window.loadWorkbookBase64"), QStringLiteral("undefined"));
    say("otherStatus", js(view, statusText).toString());
    say("otherData", js(view, QStringLiteral("JSON.stringify(window.spreadsheetData())")).toString());
    js(view, QStringLiteral("window.loadWorkbookBase64(btoa('c,3\\n'), 'csv')"));
    if (waitFor(view, QStringLiteral("JSON.stringify(window.spreadsheetData())"), QStringLiteral("[]")) !=
        QLatin1String(R"([["c","3"]])"))
        return nullptr;
    // A frame and a task after the page showed it: the page's own end of drawing, asked for
    // before, has run.
    js(view, QStringLiteral("window.__framed = 'no'; requestAnimationFrame(function () {"
                            " setTimeout(function () { window.__framed = 'yes'; }, 0); })"));
    if (waitFor(view, QStringLiteral("window.__framed"), QStringLiteral("no")) != QLatin1String("yes"))
        return nullptr;
    return other;
}

// Opens `workbook` (with --stop-while-showing), and ends the page's renderer while the page is still
// busy after showing it, as a workbook too large for the page would. Reopening sets the workbook
// aside instead of showing it again, and its copy can be saved. With --when earlier-draw, the
// workbook comes in the frame that draws an earlier one, so the earlier one's end of drawing is
// still due when the page stops. With --when other-window, another window's page starts, shows
// and draws its own workbook while this page is busy.
int stopWhileShowing(CalculatorWindows& windows, CalculatorWindowController* c, ToolDialogs& dialogs,
                     const QString& workbook, const QString& when, const QString& out, const QString& shots) {
    QString savedTo;
    dialogs.saveFile = [&](QWidget*, const QString& name) {
        savedTo = QDir(out).filePath(name);
        return savedTo;
    };
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    auto* stopped = c->body()->findChild<QWidget*>(QStringLiteral("tableStopped"));
    auto* reopen = c->body()->findChild<QPushButton*>(QStringLiteral("tableReopen"));
    if (!view || !stopped || !reopen) return 2;
    waitFor(view, QStringLiteral("typeof window.loadWorkbookBase64"), QStringLiteral("undefined"));
    QFile file(workbook);
    if (!file.open(QIODevice::ReadOnly)) return 3;
    QEventLoop busy;
    QObject::connect(view, &QWebEngineView::titleChanged, &busy, [&](const QString& title) {
        if (title == QLatin1String("busy")) busy.quit();
    });
    // The page shows the workbook, then stays busy until it is ended, before it can keep or draw
    // it. The title that says so may not leave a page this busy, so the deadline below ends it as
    // well.
    const QString base64 = QString::fromLatin1(file.readAll().toBase64());
    const QString stop = QStringLiteral("window.loadWorkbookBase64('%1', 'csv');"
                                        "Promise.resolve().then(function () {"
                                        " document.title = 'busy'; for (;;) {} });")
                             .arg(base64);
    if (when == QLatin1String("earlier-draw"))
        // The earlier workbook's frame is asked for first, so it is drawn just before this one
        // comes. It is the same workbook, so what is kept when the page stops is that workbook
        // whether or not keeping the earlier one has ended by then.
        js(view, QStringLiteral("window.loadWorkbookBase64('%1', 'csv');"
                                "Promise.resolve().then(function () {"
                                " requestAnimationFrame(function () { %2 }); }); 'ok'")
                     .arg(base64, stop));
    else
        // No answer comes: the page is busy before it would send one.
        view->page()->runJavaScript(stop);
    QTimer::singleShot(10000, &busy, &QEventLoop::quit);
    busy.exec();
    CalculatorWindowController* other = nullptr;
    if (when == QLatin1String("other-window") && !(other = otherWindowShows(windows, dialogs, view)))
        return 5;
    const qint64 pid = view->page()->renderProcessPid();
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0) return 4;
    QElapsedTimer t;
    t.start();
    while (stopped->isHidden() && t.elapsed() < 30000)
        spin(50);
    say("stopped", stopped->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));

    reopen->click();
    waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    say("statusAfterReopen", waitFor(view, statusText, QString()));
    say("dataAfterReopen", js(view, QStringLiteral("JSON.stringify(window.spreadsheetData())")).toString());
    say("asideButton",
        js(view, QStringLiteral("String(document.getElementById('saveAside').hidden)")).toString());
    js(view, QStringLiteral("document.getElementById('saveAside').click()"));
    t.restart();
    while (!QFile::exists(savedTo.isEmpty() ? QStringLiteral("/nonexistent") : savedTo) &&
           t.elapsed() < 30000)
        spin(50);
    QFile saved(savedTo);
    // One line: its line breaks as "|".
    say("savedAside", saved.open(QIODevice::ReadOnly)
                          ? QString::fromUtf8(saved.readAll()).replace(u'\n', u'|')
                          : QString());
    if (!shots.isEmpty()) {
        spin(1500); // the page's next frames
        c->window()->grab().save(QDir(shots).filePath(QStringLiteral("table-set-aside.png")));
    }
    // A page built afresh starts as usual: the copy is kept, nothing is set aside again.
    c->showMode(CalcMode::matrix);
    c->showMode(CalcMode::table);
    view = SpreadsheetState::of(*c, dialogs).tableWeb();
    waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    say("statusAfterRestart", js(view, statusText).toString());
    say("asideButtonAfterRestart",
        js(view, QStringLiteral("String(document.getElementById('saveAside').hidden)")).toString());
    say("dataAfterRestart", js(view, QStringLiteral("JSON.stringify(window.spreadsheetData())")).toString());
    if (other) other->window()->close();
    return 0;
}

const QString dataScript = QStringLiteral("JSON.stringify(window.spreadsheetData())");
// Every cell of the workbook as the grid shows it, formulas computed.
const QString computedScript =
    QStringLiteral("JSON.stringify(window.spreadsheetData().map(function (r, y) {"
                   "  return r.map(function (v, x) { return window.spreadsheetValue(x, y); }); }))");

// Empties the page and waits until it shows the empty workbook, with an empty status.
void emptyPage(QWebEngineView* view) {
    js(view, QStringLiteral("window.loadWorkbookBase64('', 'csv')"));
    waitFor(view, QStringLiteral("window.spreadsheetData().length ? 'full' : 'empty'"),
            QStringLiteral("full"));
    js(view, QStringLiteral("document.getElementById('status').textContent = ''"));
}

// Opens `path` through the application's open panel and gives the status the page shows then.
QString openThroughPanel(QWebEngineView* view, ToolDialogs& dialogs, const QString& path) {
    dialogs.openFile = [path](QWidget*, const QString&) { return path; };
    js(view, QStringLiteral("window.spreadsheetOpen()"));
    const QString status = waitFor(view, statusText, QString());
    dialogs.openFile = [](QWidget*, const QString&) { return QString(); };
    return status;
}

// Has the page save its workbook as `kind` ("csv" or "xlsx") to `path`; true once the application
// has written it. The bridge writes the file as soon as the panel answers, so a task the panel
// queues runs after the write.
bool saveThroughPanel(QWebEngineView* view, ToolDialogs& dialogs, const QString& kind, const QString& path) {
    QEventLoop loop;
    bool asked = false;
    dialogs.saveFile = [&](QWidget*, const QString&) {
        asked = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        return path;
    };
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    js(view, QStringLiteral("window.spreadsheetSave('%1'); 'ok'").arg(kind));
    if (!asked) loop.exec();
    dialogs.saveFile = [](QWidget*, const QString&) { return QString(); };
    return asked && QFile::exists(path);
}

// A page built afresh in the window, as after a restart; gives its view once it has started.
QWebEngineView* newPage(CalculatorWindowController* c, ToolDialogs& dialogs) {
    c->showMode(CalcMode::matrix);
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (view) waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    return view;
}

// Prints the workbook the page starts with, then opens each of `workbooks` (with --wide) and
// prints what the page holds and computes, what it holds after saving it as .xlsx and as .csv (to
// wideN.xlsx and wideN.csv in `out`) and opening those, and what a new page starts with.
int wide(CalculatorWindowController* c, ToolDialogs& dialogs, const QStringList& workbooks,
         const QString& out) {
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;
    waitFor(view, QStringLiteral("typeof window.loadWorkbookBase64"), QStringLiteral("undefined"));
    say("start", js(view, dataScript).toString());
    for (int i = 0; i < workbooks.size(); ++i) {
        const auto key = [i](const char* name) {
            return QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i);
        };
        emptyPage(view);
        say(qPrintable(key("status")), openThroughPanel(view, dialogs, workbooks[i]));
        say(qPrintable(key("opened")), js(view, dataScript).toString());
        say(qPrintable(key("computed")), js(view, computedScript).toString());
        for (const QString& kind : {QStringLiteral("xlsx"), QStringLiteral("csv")}) {
            const QString saved = QDir(out).filePath(QStringLiteral("wide%1.%2").arg(i).arg(kind));
            if (!saveThroughPanel(view, dialogs, kind, saved)) return 3;
            emptyPage(view);
            openThroughPanel(view, dialogs, saved);
            say(qPrintable(key(kind == QLatin1String("xlsx") ? "reopenedXlsx" : "reopenedCsv")),
                js(view, dataScript).toString());
        }
        // A page replaced before it has drawn its workbook is taken for one the workbook stopped.
        waitFor(view, showingMark, QStringLiteral("drawing"));
        view = newPage(c, dialogs);
        if (!view) return 2;
        say(qPrintable(key("kept")), js(view, dataScript).toString());
        say(qPrintable(key("keptStatus")), js(view, statusText).toString());
    }
    return 0;
}

// Opens `workbook` (with --widen), adds two columns with "+ Column", writes 111 into G1, 666 into
// K1 and 777 into L1, prints the workbook and saves it to widened.csv and widened.xlsx in `out`.
int widen(CalculatorWindowController* c, ToolDialogs& dialogs, const QString& workbook, const QString& out) {
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;
    waitFor(view, QStringLiteral("typeof window.loadWorkbookBase64"), QStringLiteral("undefined"));
    emptyPage(view);
    say("status", openThroughPanel(view, dialogs, workbook));
    for (int i = 0; i < 2; ++i)
        js(view, QStringLiteral("document.getElementById('addColumn').click()"));
    say("columns",
        js(view, QStringLiteral("String(document.querySelectorAll('#grid thead td[data-x]').length)"))
            .toString());
    js(view, QStringLiteral("window.spreadsheetSetCell(6, 0, '111'); window.spreadsheetSetCell(10, 0, '666');"
                            " window.spreadsheetSetCell(11, 0, '777')"));
    say("widened", js(view, dataScript).toString());
    for (const QString& kind : {QStringLiteral("xlsx"), QStringLiteral("csv")})
        if (!saveThroughPanel(view, dialogs, kind, QDir(out).filePath(QStringLiteral("widened.") + kind)))
            return 3;
    // The program ends once the page has drawn what it opened, as a person would see it first.
    waitFor(view, showingMark, QStringLiteral("drawing"));
    return 0;
}

// Opens each of `workbooks` (with --limit) through the application's open panel and prints what
// the application said and the status the page shows; then hands the page the same file's bytes
// itself, past the application's check, and prints the page's status.
int limit(CalculatorWindowController* c, ToolDialogs& dialogs, const QStringList& workbooks) {
    QString warned;
    dialogs.warn = [&](QWidget*, const QString& m) { warned = m; };
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;
    waitFor(view, QStringLiteral("typeof window.loadWorkbookBase64"), QStringLiteral("undefined"));
    for (int i = 0; i < workbooks.size(); ++i) {
        const auto key = [i](const char* name) {
            return QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i);
        };
        emptyPage(view);
        warned.clear();
        dialogs.openFile = [&](QWidget*, const QString&) { return workbooks[i]; };
        js(view, QStringLiteral("window.spreadsheetOpen()"));
        // The application warns at once, or the page shows what it made of the file.
        QString status;
        QElapsedTimer t;
        t.start();
        while (warned.isEmpty() && status.isEmpty() && t.elapsed() < 60000) {
            status = js(view, statusText).toString();
            if (status.isEmpty()) spin(100);
        }
        say(qPrintable(key("warned")), warned);
        say(qPrintable(key("status")), status);
        say(qPrintable(key("rows")),
            js(view, QStringLiteral("String(window.spreadsheetData().length)")).toString());

        emptyPage(view);
        QFile file(workbooks[i]);
        if (!file.open(QIODevice::ReadOnly)) return 3;
        js(view, QStringLiteral("window.loadWorkbookBase64('%1', '%2'); 'ok'")
                     .arg(QString::fromLatin1(file.readAll().toBase64()), QFileInfo(file).suffix()));
        say(qPrintable(key("pageStatus")), waitFor(view, statusText, QString()));
    }
    dialogs.openFile = [](QWidget*, const QString&) { return QString(); };
    return 0;
}

// Opens `workbook` (with --recover) and prints what the page computed; then ends the page's
// renderer as a crash would, and reopens the page from the notice that stands in for it.
int recover(CalculatorWindowController* c, ToolDialogs& dialogs, const QString& workbook,
            const QString& shots) {
    dialogs.openFile = [&](QWidget*, const QString&) { return workbook; };
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    auto* stopped = c->body()->findChild<QWidget*>(QStringLiteral("tableStopped"));
    auto* note = c->body()->findChild<QLabel*>(QStringLiteral("tableStoppedText"));
    auto* reopen = c->body()->findChild<QPushButton*>(QStringLiteral("tableReopen"));
    if (!view || !stopped || !note || !reopen) return 2;
    const QString grid =
        QStringLiteral("JSON.stringify(window.spreadsheetData().map(function (r, y) {"
                       "  return r.map(function (v, x) { return window.spreadsheetValue(x, y); }); }))");
    waitFor(view, QStringLiteral("typeof window.loadWorkbookBase64"), QStringLiteral("undefined"));
    js(view, QStringLiteral("window.loadWorkbookBase64('', 'csv')"));
    waitFor(view, QStringLiteral("window.spreadsheetData().length ? 'full' : 'empty'"),
            QStringLiteral("full"));
    js(view, QStringLiteral("window.spreadsheetOpen()"));
    say("computed", waitFor(view, grid, QStringLiteral("[]")));
    say("stoppedBefore", stopped->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
    // The page has drawn the workbook: ending now is not the workbook's doing.
    say("drawn", waitFor(view, showingMark, QStringLiteral("drawing")));
    // And has kept it: its write to the database is made apart from the drawing, and a busy machine
    // may not have made it yet. A page ended before that reopens with what was kept before.
    const QString kept = QStringLiteral(
        "(function () { var r = indexedDB.open('tovrika.spreadsheet'); window.__kept = 'asking';"
        " r.onsuccess = function () { var tx = r.result.transaction('kept', 'readonly');"
        "  var cells = tx.objectStore('kept').get('cells');"
        "  tx.oncomplete = function () { window.__kept = cells.result ? 'kept' : 'not yet'; "
        "r.result.close(); }; };"
        " r.onerror = function () { window.__kept = 'not yet'; }; return 'asked'; })()");
    QElapsedTimer keeping;
    keeping.start();
    QString keptNow;
    do {
        js(view, kept);
        keptNow = waitFor(view, QStringLiteral("window.__kept"), QStringLiteral("asking"));
        if (keptNow != QLatin1String("kept")) spin(100);
    } while (keptNow != QLatin1String("kept") && keeping.elapsed() < 60000);
    say("keptBeforeEnd", keptNow);

    const qint64 pid = view->page()->renderProcessPid();
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0) return 3;
    QElapsedTimer t;
    t.start();
    while (stopped->isHidden() && t.elapsed() < 30000)
        spin(50);
    say("stopped", stopped->isHidden() ? QString() : note->text());
    // The view may stand in a frame that is hidden in its place.
    say("viewAfterCrash",
        view->isVisibleTo(c->window()) ? QStringLiteral("shown") : QStringLiteral("hidden"));
    if (!shots.isEmpty()) c->window()->grab().save(QDir(shots).filePath(QStringLiteral("table-stopped.png")));

    reopen->click();
    say("stoppedAfterReopen", stopped->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
    waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    say("reopened", waitFor(view, grid, QStringLiteral("[]")));
    say("statusAfterReopen", js(view, statusText).toString());
    return 0;
}

// The workbook as one short line: its cells as compact JSON, or for a long one the JSON's length
// and SHA-256, so a workbook of megabytes compares without filling the output. The test makes the
// same line from the cells it expects.
QString cellsLine(const QString& pageJson) {
    const QByteArray json = QJsonDocument::fromJson(pageJson.toUtf8()).toJson(QJsonDocument::Compact);
    if (json.size() <= 2000) return QString::fromUtf8(json);
    return QString::number(json.size()) + QLatin1Char(':') +
           QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex());
}

// Prints what the page shows, under `key` and a suffix: its workbook's cells (as cellsLine), the
// grid's rows by columns, the status, and whether it offers a copy set aside.
void sayShown(QWebEngineView* view, const QString& key) {
    const auto line = [&](const char* what, const QString& value) {
        say(qPrintable(key + QLatin1String(what)), value);
    };
    line("Cells", cellsLine(js(view, dataScript).toString()));
    line("Grid", js(view, QStringLiteral("document.querySelectorAll('#grid tbody tr').length + 'x' +"
                                         " document.querySelectorAll('#grid thead td[data-x]').length"))
                     .toString());
    line("Status", js(view, statusText).toString());
    line("Aside",
         js(view, QStringLiteral("String(!document.getElementById('saveAside').hidden)")).toString());
}

// Ends the program as it quits: through its event loop, with its windows still open.
void quitThroughTheLoop(QApplication& app) {
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
}

// One run of the program (with --restart): prints what the page starts with once it has drawn it;
// with --script, what that script gives in the page then; with --open, opens that file through the
// panel and prints the status and what the page shows once drawn. Then quits. With `saved`, the file
// the save panel gives, waits after the script until the page has saved it and prints its status.
// With `shots`, saves a picture of the window after the script and after opening.
int restartRun(QApplication& app, CalculatorWindowController* c, ToolDialogs& dialogs, const QString& script,
               const QString& open, const QString& saved, const QString& shots) {
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;
    waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    waitFor(view, showingMark, QStringLiteral("drawing"));
    sayShown(view, QStringLiteral("start"));
    const auto shot = [&](const char* name) {
        if (shots.isEmpty()) return;
        spin(1500); // the page's next frames
        c->window()->grab().save(QDir(shots).filePath(QLatin1String(name)));
    };
    if (!script.isEmpty()) {
        QFileSystemWatcher folder({QFileInfo(saved.isEmpty() ? QStringLiteral(".") : saved).path()});
        QEventLoop written;
        QObject::connect(&folder, &QFileSystemWatcher::directoryChanged, &written, [&] {
            if (QFile::exists(saved)) written.quit();
        });
        say("script", js(view, script).toString());
        if (!saved.isEmpty()) {
            if (!QFile::exists(saved)) {
                QTimer::singleShot(60000, &written, &QEventLoop::quit);
                written.exec();
            }
            say("savedStatus", js(view, statusText).toString());
        }
        shot("table-script.png");
    }
    if (!open.isEmpty()) {
        say("status", openThroughPanel(view, dialogs, open));
        waitFor(view, showingMark, QStringLiteral("drawing"), 240000);
        sayShown(view, QStringLiteral("shown"));
        shot("table-opened.png");
    }
    quitThroughTheLoop(app);
    return 0;
}

// Opens `workbook` (with --shape), then runs each of `steps` in the page (the grid's own
// operations, as its menu, keys and the toolbar run them) and prints what the page shows after it
// and what a new page starts with, once each has drawn.
int shape(CalculatorWindowController* c, ToolDialogs& dialogs, const QString& workbook,
          const QStringList& steps) {
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;
    waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    say("status", openThroughPanel(view, dialogs, workbook));
    for (int i = 0; i < steps.size(); ++i) {
        waitFor(view, showingMark, QStringLiteral("drawing"));
        js(view, steps[i] + QStringLiteral("; 'ok'"));
        sayShown(view, QStringLiteral("shown%1").arg(i));
        view = newPage(c, dialogs);
        if (!view) return 2;
        waitFor(view, showingMark, QStringLiteral("drawing"));
        sayShown(view, QStringLiteral("kept%1").arg(i));
    }
    return 0;
}

// Waits until `object` is gone, at most `ms`; false when it is still there.
bool waitUntilGone(QObject* object, int ms) {
    QPointer<QObject> watched(object);
    if (!watched) return true;
    QEventLoop loop;
    QObject::connect(object, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return !watched;
}

// Waits until the process `pid` has ended, at most `ms`; false when it has not.
bool waitForProcessEnd(qint64 pid, int ms) {
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0) return errno == ESRCH;
    pollfd ended{fd, POLLIN, 0};
    if (::poll(&ended, 1, 0) == 0) {
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        QEventLoop loop;
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const bool gone = ::poll(&ended, 1, 0) > 0;
    ::close(fd);
    return gone;
}

// Opens `workbook` (with --replace-early) and lets the page draw it. Then a page shows it and ends
// before it has drawn it (--when): "visible" opens it again and switches modes at once, three
// times; "hidden" starts a new page in the hidden window, then switches modes; "closed" starts one
// in the hidden window, then closes the window; "quit" starts one in the hidden window, then quits;
// "hung" opens it in a page that never answers again, then switches modes once that page is gone.
// Prints whether the ended page still had to draw and what the next page starts with; then, once
// every ended page is gone, what the page after it starts with. After "quit" the next run tells.
int replaceEarly(QApplication& app, CalculatorWindows& windows, QPointer<CalculatorWindowController>& c,
                 ToolDialogs& dialogs, const QString& workbook, const QString& when) {
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;
    waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    say("status", openThroughPanel(view, dialogs, workbook));
    waitFor(view, showingMark, QStringLiteral("drawing"));
    QList<QPointer<QWebEnginePage>> ended;
    if (when == QLatin1String("visible")) {
        for (int i = 0; i < 3; ++i) {
            js(view, statusText + QStringLiteral(" = ''"));
            openThroughPanel(view, dialogs, workbook);
            ended << view->page();
            if (!(view = newPage(c, dialogs))) return 2;
        }
    } else if (when == QLatin1String("hung")) {
        QFile file(workbook);
        if (!file.open(QIODevice::ReadOnly)) return 3;
        // No answer comes: the page is busy before it would send one.
        view->page()->runJavaScript(QStringLiteral("window.loadWorkbookBase64('%1', 'csv');"
                                                   "Promise.resolve().then(function () { for (;;) {} });")
                                        .arg(QString::fromLatin1(file.readAll().toBase64())));
        QPointer<QWebEnginePage> hung(view->page());
        const qint64 pid = hung->renderProcessPid();
        c->showMode(CalcMode::matrix);
        // The page is ended once it has not answered in time; its renderer, and the lock of its
        // mark, go a moment later.
        if (!waitUntilGone(hung, 120000) || !waitForProcessEnd(pid, 60000)) return 4;
        if (!(view = newPage(c, dialogs))) return 2;
    } else {
        c->window()->hide();
        if (!(view = newPage(c, dialogs))) return 2;
        say("markBefore", js(view, showingMark).toString());
        ended << view->page();
        if (when == QLatin1String("quit")) {
            quitThroughTheLoop(app);
            return 0;
        }
        if (when == QLatin1String("closed")) {
            c->window()->close();
            if (!waitUntilGone(c, 60000)) return 5;
            c = windows.openNew();
            c->window()->resize(900, 640);
            c->showMode(CalcMode::table);
            view = SpreadsheetState::of(*c, dialogs).tableWeb();
            if (!view) return 2;
            waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
        } else {
            c->showMode(CalcMode::matrix);
            c->window()->show();
            if (!(view = newPage(c, dialogs))) return 2;
        }
    }
    waitFor(view, showingMark, QStringLiteral("drawing"));
    sayShown(view, QStringLiteral("next"));
    // A mark the ended page left while it still ran would be taken by a page that starts after.
    for (const QPointer<QWebEnginePage>& page : ended)
        if (!waitUntilGone(page, 120000)) return 6;
    if (!(view = newPage(c, dialogs))) return 2;
    waitFor(view, showingMark, QStringLiteral("drawing"));
    sayShown(view, QStringLiteral("after"));
    return 0;
}

// With --loading: whether the mode says it is loading as it first shows, with a picture of the
// window then in `shots`, and whether that notice has gone once the page has loaded.
int loading(CalculatorWindowController* c, ToolDialogs& dialogs, const QString& shots) {
    c->window()->show();
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    auto* notice = c->body()->findChild<QWidget*>(QStringLiteral("tableLoading"));
    auto* text = c->body()->findChild<QLabel*>(QStringLiteral("tableLoadingText"));
    if (!view || !notice || !text) return 2;
    QEventLoop loaded;
    bool done = false;
    QObject::connect(view, &QWebEngineView::loadFinished, &loaded, [&] {
        done = true;
        loaded.quit();
    });
    // Nothing has loaded before the events are handled; the layout shows the notice with them.
    say("loadingShown", notice->isHidden() ? QStringLiteral("no") : QStringLiteral("yes"));
    say("loadingText", text->text());
    spin(300); // the window's first frames
    if (!shots.isEmpty() && !done)
        c->window()->grab().save(QDir(shots).filePath(QStringLiteral("table-loading.png")));
    if (!done) {
        QTimer::singleShot(120000, &loaded, &QEventLoop::quit);
        loaded.exec();
    }
    waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    say("loadingAfter", notice->isVisible() ? QStringLiteral("shown") : QStringLiteral("gone"));
    if (!shots.isEmpty()) {
        spin(1500); // the page's next frames
        c->window()->grab().save(QDir(shots).filePath(QStringLiteral("table-loaded.png")));
    }
    return 0;
}

// The window's point at the middle of cell (x, y) of the grid.
QPoint cellPoint(CalculatorWindowController* c, QWebEngineView* view, int x, int y) {
    const QStringList box =
        js(view,
           QStringLiteral("(function (r) { return [r.left + r.width / 2, r.top + r.height / 2].join(','); })"
                          "(document.querySelector('#grid tbody td[data-x=\"%1\"][data-y=\"%2\"]')"
                          ".getBoundingClientRect())")
               .arg(x)
               .arg(y))
            .toString()
            .split(QLatin1Char(','));
    const QPoint inView(int(box.value(0).toDouble()), int(box.value(1).toDouble()));
    return view->mapTo(c->window(), inView);
}

// Waits until the script gives `wanted`, or a minute has passed; gives what it gave last.
QString waitUntil(QWebEngineView* view, const QString& source, const QString& wanted) {
    QElapsedTimer t;
    t.start();
    QString v;
    while ((v = js(view, source).toString()) != wanted && t.elapsed() < 60000)
        spin(50);
    return v;
}

// With --edit-keys: the window with the stand-alone calculator's menus, as its main() has them.
// Clicks cells and sends the edit keys through the window as the window system delivers them, then
// runs the Edit menu's items, and prints the clipboard and the cells after each.
int editKeys(CalculatorWindows& windows, CalculatorWindowController* c, ToolDialogs& dialogs) {
    CalculatorAppDelegate::buildMenu(windows);
    QWidget* window = c->window();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 30000)) return 4;
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;
    waitFor(view, QStringLiteral("typeof window.spreadsheetCommand"), QStringLiteral("undefined"));
    emptyPage(view);
    waitFor(view, showingMark, QStringLiteral("drawing"));
    js(view, QStringLiteral("window.spreadsheetSetCell(0, 0, '201')"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    QWindow* handle = window->windowHandle();
    const QString selected =
        QStringLiteral("String((document.getElementById('grid').jexcel.selectedCell || []).map(Number))");
    // A click reaches the page apart from the scripts run in it: the next script waits for it.
    const auto click = [&](int x, int y) {
        QTest::mouseClick(handle, Qt::LeftButton, {}, cellPoint(c, view, x, y));
        waitUntil(view, selected, QStringLiteral("%1,%2,%1,%2").arg(x).arg(y));
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m) { QTest::keyClick(handle, k, m); };
    const auto type = [&](const char* text) {
        for (const char* ch = text; *ch; ++ch)
            QTest::keyClick(handle, *ch);
    };
    const auto cell = [&](int x, int y) {
        return QStringLiteral("window.spreadsheetValue(%1, %2)").arg(x).arg(y);
    };
    const auto clipboardOnce = [&](const QString& unlike) {
        QElapsedTimer t;
        t.start();
        while (clipboard->text() == unlike && t.elapsed() < 30000)
            spin(50);
        return clipboard->text();
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

    clipboard->setText(QStringLiteral("old"));
    click(0, 0);
    key(Qt::Key_C, ctrl);
    say("copied", clipboardOnce(QStringLiteral("old")));
    click(1, 0);
    key(Qt::Key_V, ctrl);
    say("pasted", waitUntil(view, cell(1, 0), QStringLiteral("201")));
    click(2, 0);
    type("55");
    key(Qt::Key_Return, {});
    say("typed", waitUntil(view, cell(2, 0), QStringLiteral("55")));
    key(Qt::Key_Z, ctrl);
    say("undone", waitUntil(view, cell(2, 0), QString()));
    key(Qt::Key_Z, ctrl | Qt::ShiftModifier);
    say("redone", waitUntil(view, cell(2, 0), QStringLiteral("55")));
    key(Qt::Key_A, ctrl);
    say("selectedAll", waitUntil(view, selected, QStringLiteral("0,0,9,29")));
    clipboard->setText(QStringLiteral("old"));
    click(0, 0);
    key(Qt::Key_X, ctrl);
    say("cutCopied", clipboardOnce(QStringLiteral("old")));
    say("cutLeft", waitUntil(view, cell(0, 0), QString()));

    // The Edit menu's items, as a click on them runs them.
    const auto menu = [&](const char* name) {
        if (auto* action = window->findChild<QAction*>(QLatin1String(name))) action->trigger();
    };
    say("menu",
        window->findChild<QAction*>(QStringLiteral("copy")) ? QStringLiteral("yes") : QStringLiteral("no"));
    clipboard->setText(QStringLiteral("old"));
    click(1, 0);
    menu("copy");
    say("menuCopied", clipboardOnce(QStringLiteral("old")));
    click(3, 0);
    menu("paste");
    say("menuPasted", waitUntil(view, cell(3, 0), QStringLiteral("201")));
    menu("undo");
    say("menuUndone", waitUntil(view, cell(3, 0), QString()));
    menu("redo");
    say("menuRedone", waitUntil(view, cell(3, 0), QStringLiteral("201")));

    // In the field of a cell being edited, the keys are the field's, also when the page takes them
    // late: a busy page gets the letters that open the field and the edit keys after them at once.
    js(view,
       QStringLiteral("window.probeKeys = []; window.addEventListener('keydown', function (e) {"
                      " if (e.key !== 'Control') window.probeKeys.push((e.ctrlKey ? 'Ctrl+' : '') + e.key);"
                      " }, true)"));
    click(4, 0);
    view->page()->runJavaScript(QStringLiteral("for (var t = Date.now(); Date.now() - t < 1500;) {}"));
    type("abc");
    key(Qt::Key_A, ctrl);
    clipboard->setText(QStringLiteral("old"));
    key(Qt::Key_C, ctrl);
    say("fieldCopied", clipboardOnce(QStringLiteral("old")));
    key(Qt::Key_Return, {});
    say("fieldKeys", waitUntil(view, QStringLiteral("window.probeKeys.join(' ')"),
                               QStringLiteral("a b c Ctrl+a Ctrl+c Enter")));
    say("kept", js(view, dataScript).toString());
    return 0;
}

} // namespace

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto arg = [&](const char* name) {
        const int i = int(args.indexOf(QString::fromLatin1(name)));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    const QString out = arg("--out");
    const QString shots = arg("--screenshots");

    platform::sim::SimWorld world;
    world.install();
    // The shell's screenshot shows a real command's output.
    platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
    world.bundle->set(arg("--bundle"), QVariantMap{});
    platform::install<platform::Pasteboard>(std::make_shared<platform::sim::SimPasteboard>());
    Settings settings(*world.defaults, *world.notifications);
    ModeBuilderTable modes = ModeBuilderTable::withOwnModes();
    ToolDialogs dialogs = ToolDialogs::system();
    registerToolModes(modes, dialogs,
                      {platform::service<platform::Pasteboard>(), platform::service<platform::Processes>()});
    registerSpreadsheetMode(modes, dialogs);
    QString openPath, savePath, warned;
    dialogs.openFile = [&](QWidget*, const QString&) { return openPath; };
    dialogs.saveFile = [&](QWidget*, const QString&) { return savePath; };
    dialogs.warn = [&](QWidget*, const QString& m) { warned = m; };

    // How long a page may take to end before it counts as hung.
    if (!arg("--end-wait").isEmpty()) SpreadsheetPages::instance().setEndWait(arg("--end-wait").toInt());

    MainMenu mainMenu;
    CalculatorWindows calculatorWindows(test::calculatorServices(mainMenu), settings, modes);
    calculatorWindows.standalone = true;
    auto* c = calculatorWindows.openNew();
    c->window()->resize(900, 640);
    if (args.contains(QStringLiteral("--recover"))) {
        const int code = recover(c, dialogs, arg("--recover"), shots);
        c->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--wide"))) {
        const int code = wide(c, dialogs, arg("--wide").split(QLatin1Char(';')), out);
        c->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--widen"))) {
        const int code = widen(c, dialogs, arg("--widen"), out);
        c->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--limit"))) {
        const int code = limit(c, dialogs, arg("--limit").split(QLatin1Char(';')));
        c->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--large"))) {
        const int code = large(c, dialogs, arg("--large").split(QLatin1Char(';')), shots);
        c->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--stop-while-showing"))) {
        const int code = stopWhileShowing(calculatorWindows, c, dialogs, arg("--stop-while-showing"),
                                          arg("--when"), out, shots);
        c->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--restart"))) {
        QPointer<CalculatorWindowController> window(c);
        savePath = arg("--save-to");
        const int code = restartRun(app, c, dialogs, arg("--script"), arg("--open"), savePath, shots);
        // Quitting may have taken the window.
        if (window) window->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--shape"))) {
        QStringList steps;
        for (int i = 0; i + 1 < args.size(); ++i)
            if (args[i] == QLatin1String("--step")) steps << args[i + 1];
        const int code = shape(c, dialogs, arg("--shape"), steps);
        c->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--replace-early"))) {
        QPointer<CalculatorWindowController> window(c);
        const int code =
            replaceEarly(app, calculatorWindows, window, dialogs, arg("--replace-early"), arg("--when"));
        if (window) window->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--loading"))) {
        const int code = loading(c, dialogs, shots);
        c->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--edit-keys"))) {
        const int code = editKeys(calculatorWindows, c, dialogs);
        c->window()->close();
        spin(200);
        return code;
    }
    if (args.contains(QStringLiteral("--attack"))) {
        const int code =
            attack(c, dialogs, arg("--attack").split(QLatin1Char(';')), arg("--secret"), arg("--loopback"));
        c->window()->close();
        spin(200);
        return code;
    }
    c->showMode(CalcMode::table);
    QWebEngineView* view = SpreadsheetState::of(*c, dialogs).tableWeb();
    if (!view) return 2;

    say("loaded",
        waitFor(view, QStringLiteral("typeof window.loadWorkbookBase64"), QStringLiteral("undefined")));
    say("lang", js(view, QStringLiteral("String(window.OST_LANG)")).toString());
    spin(500); // the page's first skin call, after loading
    say("skinAtLoad", js(view, QStringLiteral("document.body.className")).toString());
    settings.setCalculatorTheme(CalcTheme::dark);
    c->applyCalculatorSkin(false);
    say("skinDark", waitFor(view, QStringLiteral("document.body.className"), QStringLiteral("light")));
    settings.setCalculatorTheme(CalcTheme::light);
    c->applyCalculatorSkin(false);
    say("skinLight", waitFor(view, QStringLiteral("document.body.className"), QStringLiteral("dark")));

    // Open the fixture through the bridge.
    js(view, QStringLiteral("window.loadWorkbookBase64('', 'csv')"));
    openPath = arg("--fixture");
    js(view, QStringLiteral("window.spreadsheetOpen()"));
    say("opened",
        waitFor(view, QStringLiteral("JSON.stringify(window.spreadsheetData())"), QStringLiteral("[]")));
    say("computed", js(view, QStringLiteral("window.spreadsheetValue(1, 3)")).toString());

    // Save as .xlsx, empty the page, open what was saved.
    for (const QString& kind : {QStringLiteral("xlsx"), QStringLiteral("csv")}) {
        savePath = QDir(out).filePath(QStringLiteral("saved.") + kind);
        QFile::remove(savePath);
        js(view, QStringLiteral("window.spreadsheetSave('%1')").arg(kind));
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(savePath) && t.elapsed() < 60000)
            spin(100);
        say(kind == QLatin1String("xlsx") ? "savedXlsx" : "savedCsv",
            QFile::exists(savePath) ? savePath : QString());
        js(view, QStringLiteral("window.loadWorkbookBase64('', 'csv')"));
        waitFor(view, QStringLiteral("JSON.stringify(window.spreadsheetData()).length > 2 ? 'x' : 'empty'"),
                QStringLiteral("x"));
        openPath = savePath;
        js(view, QStringLiteral("window.spreadsheetOpen()"));
        say(kind == QLatin1String("xlsx") ? "reopenedXlsx" : "reopenedCsv",
            waitFor(view, QStringLiteral("JSON.stringify(window.spreadsheetData())"), QStringLiteral("[]")));
    }

    // An edited cell computes, is kept in the page's storage and survives a new page.
    js(view, QStringLiteral("window.spreadsheetSetCell(1, 4, '=B4*2')"));
    say("edited", waitFor(view, QStringLiteral("window.spreadsheetValue(1, 4)"), QString()));
    c->showMode(CalcMode::matrix);
    c->showMode(CalcMode::table);
    view = SpreadsheetState::of(*c, dialogs).tableWeb();
    waitFor(view, QStringLiteral("typeof window.spreadsheetData"), QStringLiteral("undefined"));
    say("kept", js(view, QStringLiteral("JSON.stringify(window.spreadsheetData()[4])")).toString());

    // A write that fails is reported.
    savePath = QDir(out).filePath(QStringLiteral("no-such-folder/saved.xlsx"));
    js(view, QStringLiteral("window.spreadsheetSave('xlsx')"));
    QElapsedTimer t;
    t.start();
    while (warned.isEmpty() && t.elapsed() < 60000)
        spin(100);
    say("warned", warned);

    // A file whose extension is a script fragment is only data.
    const QString hostile = QDir(out).filePath(QStringLiteral("book.x');window.__pwned=1;('"));
    {
        QFile f(hostile);
        if (f.open(QIODevice::WriteOnly)) f.write("a,b\n");
    }
    openPath = hostile;
    js(view, QStringLiteral("window.spreadsheetOpen()"));
    spin(1500);
    say("pwned", js(view, QStringLiteral("typeof window.__pwned")).toString());

    // Without the page in the bundle the body says so.
    world.bundle->set(QDir(out).filePath(QStringLiteral("Empty.app")), QVariantMap{});
    auto* bare = calculatorWindows.openNew();
    bare->showMode(CalcMode::table);
    auto* missing = bare->body()->findChild<QLabel*>(QStringLiteral("tableMissing"));
    say("missing", missing ? missing->text() : QString());
    bare->window()->close();

    if (!shots.isEmpty()) {
        // The page as the user left it: the fixture again.
        openPath = arg("--fixture");
        js(view, QStringLiteral("window.spreadsheetOpen()"));
        spin(1500);
        c->window()->grab().save(QDir(shots).filePath(QStringLiteral("table.png")));
        c->showMode(CalcMode::viewer);
        auto* input = c->body()->findChild<QPlainTextEdit*>(QStringLiteral("viewerInput"));
        input->setPlainText(
            QStringLiteral("{\"name\":\"Tovrika\",\"big\":12345678901234567890,\"list\":[1,2.50,\"a/b\"]}"));
        c->body()->findChild<QPushButton*>(QStringLiteral("viewerFormat"))->click();
        spin(300);
        c->window()->grab().save(QDir(shots).filePath(QStringLiteral("viewer.png")));
        // A 2 MB JSON on one line whose pretty form is too long: shown cut, the window still answers.
        const QString huge = QDir(out).filePath(QStringLiteral("huge.json"));
        {
            QFile f(huge);
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray(511, '[') + QByteArray("1,").repeated(1'000'000) + "1" +
                        QByteArray(511, ']'));
        }
        openPath = huge;
        auto* session = c->body()->findChild<ViewerSession*>(QStringLiteral("viewerSession"));
        QEventLoop opened;
        QObject::connect(session, &ViewerSession::finished, &opened, &QEventLoop::quit);
        QElapsedTimer took;
        took.start();
        c->body()->findChild<QPushButton*>(QStringLiteral("viewerOpen"))->click();
        opened.exec();
        say("viewerHugeMs", QString::number(took.elapsed()));
        spin(300); // the status line's new height
        c->window()->grab().save(QDir(shots).filePath(QStringLiteral("viewer-huge.png")));
        c->showMode(CalcMode::matrix);
        c->body()->findChild<QPushButton*>(QStringLiteral("matrixOp3"))->click();
        spin(300);
        c->window()->grab().save(QDir(shots).filePath(QStringLiteral("matrix.png")));
        c->showMode(CalcMode::shell);
        auto& shell = ShellSession::of(*c, dialogs, platform::service<platform::Processes>());
        shell.input->setText(QStringLiteral("echo héllo; ls / | head -5; false"));
        shell.submit();
        t.restart();
        while (shell.running() && t.elapsed() < 60000)
            spin(50);
        spin(300);
        c->window()->grab().save(QDir(shots).filePath(QStringLiteral("shell.png")));
    }
    c->window()->close();
    spin(200);
    return 0;
}

int main(int argc, char** argv) {
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const int code = run(argc, argv);
    // The last line: the windows, pages and application are gone without a fault.
    say("ended", QString::number(code));
    return code;
}
