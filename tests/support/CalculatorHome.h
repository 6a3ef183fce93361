#pragma once
// A private home for a calculator started as a program of its own: one that opens in its console,
// and the console lines it has saved, replayed from its journal, so a test can read what the other
// process entered without loading the store.
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

namespace tovrika::test {

// Prepares `home` so the stand-alone calculator opens in its console; false when it cannot be written.
inline bool startCalculatorInConsole(const QString& home) {
    const QString prefs = home + "/.config/Tovrika/Preferences";
    QFile f(prefs + "/com.kolbar.ostrevan-calculator.plist");
    return QDir().mkpath(prefs) && f.open(QIODevice::WriteOnly) &&
           f.write(platform::PropertyList::toXml(QVariantMap{{"calcLastMode", qlonglong(3)}})) > 0;
}

// The console lines the calculator in `home` has saved.
inline QStringList savedConsoleHistory(const QString& home) {
    QFile journal(home + "/.local/share/Tovrika/Console/journal-0.log");
    QStringList history;
    if (!journal.open(QIODevice::ReadOnly)) return history;
    for (const QByteArray& line : journal.readAll().split('\n')) {
        const QJsonObject change = QJsonDocument::fromJson(line).object().value("history").toObject();
        if (change.isEmpty()) continue;
        history = history.mid(change.value("drop").toInt());
        const qsizetype at = std::min<qsizetype>(change.value("at").toInt(), history.size());
        history.remove(at, std::min<qsizetype>(change.value("remove").toInt(), history.size() - at));
        const QJsonArray insert = change.value("insert").toArray();
        for (qsizetype i = 0; i < insert.size(); ++i)
            history.insert(at + i, insert.at(i).toString());
    }
    return history;
}

} // namespace tovrika::test
