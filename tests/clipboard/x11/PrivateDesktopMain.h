#pragma once
// The main() of a test program whose application runs on a desktop of its own (Xvfb, openbox) in a
// temporary home: the suite's clipboard is the process's own, so the whole program shares one.
#include "X11Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

namespace tovrika::test {

inline int runOnAPrivateDesktop(int argc, char** argv, X11Session*& desktop) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("LC_ALL", "C", 1);
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    const QByteArray h = home.path().toUtf8();
    for (const auto& [name, value] : {std::pair{"HOME", h},
                                      {"XDG_CONFIG_HOME", h + "/.config"},
                                      {"XDG_DATA_HOME", h + "/.local/share"},
                                      {"XDG_CACHE_HOME", h + "/.cache"},
                                      {"XDG_RUNTIME_DIR", h + "/run"},
                                      {"TMPDIR", h + "/tmp"}})
        setenv(name, value.constData(), 1);
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(home.path() + "/tmp");
    X11Session session;
    if (!session.started()) {
        fprintf(stderr, "no Xvfb with openbox: %s\n", qPrintable(session.error()));
        return 1;
    }
    setenv("DISPLAY", session.display().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    desktop = &session;
    const int status = RUN_ALL_TESTS();
    desktop = nullptr;
    return status;
}

} // namespace tovrika::test
