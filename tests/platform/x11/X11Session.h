#pragma once
// A private X server (Xvfb) on a free display number with openbox managing it, for the X11 tests
// and the window-list benchmark. Everything it writes goes to its own temporary folder.
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tovrika::test {

class X11Session {
public:
    // Starts Xvfb and, unless withWindowManager is false, openbox; check started().
    explicit X11Session(bool withWindowManager = true, const QString& size = "1280x800");
    ~X11Session();
    bool started() const { return started_; }
    QString display() const { return display_; }
    QString error() const { return error_; }
    // What openbox wrote, for failure messages.
    QString windowManagerLog() const;

    // Runs a tool (wmctrl, xprop, xdotool) against this display and answers its standard output.
    QString run(const QString& program, const QStringList& arguments) const;
    // A managed window's frame on the root, decorations included, from xwininfo and the window
    // manager's _NET_FRAME_EXTENTS; an invalid rectangle when either cannot be read.
    QRect frameGeometry(quint32 window) const;
    // Starts a test client (options as its usage says: dialog, pattern, nopid, leader, windows=N);
    // answers its process once it printed its first window's id, or null.
    QProcess* startClient(const QString& title, int width, int height, const QString& rgb = "3366cc",
                          const QStringList& options = {});

    // Stops the window manager, or lets it go on: while held it answers nothing, so a test sees
    // what the backend does before the window manager catches up. Answers whether it is so.
    bool holdWindowManager(bool held);

    // Waits (turning the Qt event loop) until the condition holds or the seconds pass.
    static bool waitFor(const std::function<bool()>& condition, double seconds = 60.0);

private:
    QProcessEnvironment environment() const;
    bool managesWindows();
    QTemporaryDir dir_;
    QString display_;
    QString error_;
    QProcess xvfb_, openbox_;
    std::vector<std::unique_ptr<QProcess>> clients_;
    bool started_ = false;
};

} // namespace tovrika::test
