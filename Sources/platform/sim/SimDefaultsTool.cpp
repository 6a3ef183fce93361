#include "platform/sim/SimDefaultsTool.h"

#include <QLocale>

namespace tovrika::platform::sim {

QString defaultsToolText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

void answerDefaultsTool(SimProcesses& processes, std::shared_ptr<Defaults> store) {
    processes.respond("defaults", [store](const QStringList& a, const QByteArray&) {
        ProcessResult r;
        r.started = true;
        r.exitCode = 1;
        auto missing = [&] {
            r.standardError = QStringLiteral("The domain/default pair of (%1, %2) does not exist\n")
                                  .arg(a.value(1), a.value(2))
                                  .toUtf8();
            return r;
        };
        const QString verb = a.value(0);
        if (verb == "read" && a.size() == 3) {
            const QVariant v = store->value(a[1], a[2]);
            if (!v.isValid()) return missing();
            r.exitCode = 0;
            r.standardOutput = (defaultsToolText(v) + '\n').toUtf8();
        } else if (verb == "delete" && a.size() == 3) {
            if (!store->value(a[1], a[2]).isValid()) return missing();
            store->remove(a[1], a[2]);
            r.exitCode = 0;
        } else if (verb == "write" && a.size() == 5) {
            const QString type = a[3], text = a[4];
            QVariant v;
            bool ok = true;
            if (type == "-string")
                v = text;
            else if (type == "-bool" || type == "-boolean") {
                const QString t = text.toLower();
                ok = t == "true" || t == "yes" || t == "1" || t == "false" || t == "no" || t == "0";
                v = t == "true" || t == "yes" || t == "1";
            } else if (type == "-int" || type == "-integer")
                v = text.toLongLong(&ok);
            else if (type == "-float")
                v = text.toDouble(&ok);
            else
                ok = false;
            if (!ok) return r;
            store->setValue(a[1], a[2], v);
            r.exitCode = 0;
        }
        return r;
    });
}

} // namespace tovrika::platform::sim
