#pragma once
// The environment of a suite started by a test: one user's private home and runtime folder, the
// test's display and session bus, and nothing of the machine's own session.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace tovrika::test {

inline QProcessEnvironment privateSessionEnvironment(const QString& home, const QString& display,
                                                     const QString& bus) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("TMPDIR", home);
    env.insert("DISPLAY", display);
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    env.insert("QT_QPA_PLATFORM", "xcb");
    for (const char* name : {"XAUTHORITY", "WAYLAND_DISPLAY", "TOVRIKA_PROBE_ROLE", "XDG_CURRENT_DESKTOP"})
        env.remove(name);
    // The runtime folder is the user's alone, as a login makes it.
    QDir().mkpath(home + "/run");
    QFile::setPermissions(home + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

} // namespace tovrika::test
