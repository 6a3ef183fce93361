#pragma once
// Where the build put things, for tests that start the real executable.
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

} // namespace tovrika::test
