#pragma once
// The console lines a calculator has saved in its history, replayed from its journal, so a test can
// read what another process entered without loading the store.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

namespace tovrika::test {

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
