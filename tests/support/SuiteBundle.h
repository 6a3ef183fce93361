#pragma once
// A bundle folder that names itself as the suite, so the hooks take the test's windows for the
// suite's own and install the backends as the running program does.
#include "platform/PropertyList.h"

#include <QDir>
#include <QString>
#include <QVariantMap>

namespace tovrika::test {

// Writes `root`/Tovrika.app with the suite's identity; answers the executable's path, or an empty
// string when the folder could not be written.
inline QString writeSuiteBundle(const QString& root) {
    const QString contents = root + "/Tovrika.app/Contents";
    if (!QDir().mkpath(contents + "/MacOS")) return {};
    if (!platform::PropertyList::writeFile(
            contents + "/Info.plist",
            QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"}, {"CFBundleName", "Tovrika"}}))
        return {};
    return contents + "/MacOS/Tovrika";
}

} // namespace tovrika::test
