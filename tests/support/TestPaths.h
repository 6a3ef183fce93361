#pragma once
// Where the build put things, for tests that start the real executable.
#include <QFileInfo>
#include <QString>

namespace tovrika::test {

// The folder that holds the built bundles (Tovrika.app, Quorrin.app, ...).
inline QString bundlesDir() {
    return QStringLiteral(TOVRIKA_BUNDLES_DIR);
}
// The executable file that the bundles carry.
inline QString executablePath() {
    return QStringLiteral(TOVRIKA_EXECUTABLE);
}
// The web views' plugin, at ../PlugIns from that executable as in a bundle.
inline QString webPluginPath() {
    return QFileInfo(executablePath()).absolutePath() + QStringLiteral("/../PlugIns/libtovrika_web.so");
}

} // namespace tovrika::test
