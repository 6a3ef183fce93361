#pragma once
// A store over in-memory defaults, and a temporary folder where applications and links are made.
#include "platform/sim/SimDefaults.h"
#include "startmenu/FavoritesStore.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tovrika::startmenu::test {

inline QVariantMap folder(const QString& name, const QVariantList& children = {},
                          const QString& symbol = "folder.fill") {
    return makeFolder(name, symbol, children);
}
inline QVariantMap leaf(const QString& app) {
    return makeLeaf(app);
}

class StoreFixture : public ::testing::Test {
protected:
    platform::sim::SimDefaults defaults;
    FavoritesStore store{defaults, "/opt/Tovrika/Tovrika.app"};
    QTemporaryDir tmp;

    void setStored(const char* key, const QVariant& v) { defaults.set(key, v); }
    QVariant stored(const char* key) const { return defaults.value(defaults.applicationDomain(), key); }
    QString makeDir(const QString& rel) {
        const QString p = tmp.filePath(rel);
        QDir().mkpath(p);
        return p;
    }
    QString makeLink(const QString& target, const QString& rel) {
        const QString p = tmp.filePath(rel);
        QFile::link(target, p);
        return p;
    }
};

} // namespace tovrika::startmenu::test
