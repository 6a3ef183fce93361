#include "X11Session.h"
#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <optional>

#include <algorithm>
#include <signal.h>

namespace tovrika::test {

using platform::x11::X11Connection;

bool X11Session::waitFor(const std::function<bool()>& condition, double seconds) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

QProcessEnvironment X11Session::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.remove("XAUTHORITY");
    env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    env.insert("XDG_CACHE_HOME", dir_.filePath("cache"));
    return env;
}

X11Session::X11Session(bool withWindowManager, const QString& size) {
    if (!dir_.isValid()) {
        error_ = "no temporary folder";
        return;
    }
    // The server picks a display nobody holds and names it once it takes clients: a number picked
    // here could be taken in between, and a socket found there could be another server's.
    xvfb_.setStandardErrorFile(dir_.filePath("xvfb.log"));
    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", size + "x24", "-nolisten", "tcp", "-noreset"});
    if (!xvfb_.waitForStarted(60000)) {
        error_ = "Xvfb did not start";
        return;
    }
    // Read without an event loop: some test programs start their desktop before their application.
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains('\n') && xvfb_.state() == QProcess::Running && waited.elapsed() < 60000) {
        xvfb_.waitForReadyRead(100);
        said += xvfb_.readAllStandardOutput();
    }
    said += xvfb_.readAllStandardOutput();
    if (said.contains('\n') && xvfb_.state() == QProcess::Running)
        display_ = ":" + QString::fromLatin1(said.left(said.indexOf('\n')).trimmed());
    else {
        xvfb_.kill();
        xvfb_.waitForFinished(60000);
    }
    if (display_.isEmpty()) {
        error_ = "no free display for Xvfb";
        return;
    }
    if (withWindowManager) {
        openbox_.setProcessEnvironment(environment());
        openbox_.setStandardOutputFile(dir_.filePath("openbox.log"));
        openbox_.setStandardErrorFile(dir_.filePath("openbox.log"));
        openbox_.start("openbox", {"--sm-disable"});
        if (!openbox_.waitForStarted(60000)) {
            error_ = "openbox did not start";
            return;
        }
        if (!waitFor([&] { return X11Connection::hasEwmhWindowManager(display_); }, 60)) {
            error_ = "openbox did not announce itself";
            return;
        }
        // The manager announces itself before it handles requests, and drops a window mapped in
        // between; so a probe window is mapped until the manager lists it.
        if (!managesWindows()) {
            error_ = "openbox does not manage windows";
            return;
        }
    }
    started_ = true;
}

bool X11Session::managesWindows() {
    auto x = X11Connection::open(display_);
    if (!x) return false;
    xcb_connection_t* c = x->connection();
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, x->root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x->screen()->root_visual, 0, nullptr);
    bool managed = false;
    for (int attempt = 0; attempt < 20 && !managed; ++attempt) {
        xcb_unmap_window(c, probe);
        xcb_map_window(c, probe);
        x->flush();
        managed = waitFor(
            [&] {
                const auto list = x->cardinals(x->root(), x->ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW);
                return std::find(list.begin(), list.end(), probe) != list.end();
            },
            0.5);
    }
    xcb_destroy_window(c, probe);
    x->flush();
    return managed && waitFor([&] {
               return x->cardinals(x->root(), x->ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW).empty();
           });
}

bool X11Session::holdWindowManager(bool held) {
    const qint64 pid = openbox_.processId();
    if (pid <= 0 || ::kill(pid_t(pid), held ? SIGSTOP : SIGCONT) != 0) return false;
    // The signal takes effect on the process's next turn on a processor: held is when the kernel
    // says it is stopped.
    const auto stopped = [&] {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        const qsizetype name = line.lastIndexOf(')'); // the state follows the program's name
        return name > 0 && line.size() > name + 2 && line[name + 2] == 'T';
    };
    return waitFor([&] { return stopped() == held; });
}

X11Session::~X11Session() {
    holdWindowManager(false);
    for (auto& c : clients_) {
        c->kill();
        c->waitForFinished(60000);
    }
    for (QProcess* p : {&openbox_, &xvfb_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(60000)) {
            p->kill();
            p->waitForFinished(60000);
        }
    }
}

QString X11Session::windowManagerLog() const {
    QFile f(dir_.filePath("openbox.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

QString X11Session::run(const QString& program, const QStringList& arguments) const {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(60000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QRect X11Session::frameGeometry(quint32 window) const {
    const QString info = run("xwininfo", {"-id", QString::number(window)});
    auto number = [&](const char* label) {
        const auto m = QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(info);
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const auto x = number("Absolute upper-left X"), y = number("Absolute upper-left Y");
    const auto w = number("Width"), h = number("Height");
    const QString extents =
        run("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"}).section('=', 1);
    QList<int> e; // left, right, top, bottom
    for (const QString& v : extents.split(',', Qt::SkipEmptyParts))
        e << v.trimmed().toInt();
    if (!x || !y || !w || !h || e.size() != 4) return {};
    return QRect(*x - e[0], *y - e[2], *w + e[0] + e[1], *h + e[2] + e[3]);
}

QProcess* X11Session::startClient(const QString& title, int width, int height, const QString& rgb,
                                  const QStringList& options) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    const QStringList args =
        QStringList{title, QString::number(width), QString::number(height), rgb} + options;
    p->start(TOVRIKA_X11_TEST_CLIENT, args);
    if (!p->waitForStarted(60000) || !p->waitForReadyRead(60000)) return nullptr;
    clients_.push_back(std::move(p));
    return clients_.back().get();
}

} // namespace tovrika::test
