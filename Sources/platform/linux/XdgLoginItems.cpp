#include "platform/linux/XdgLoginItems.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace tovrika::platform::linux_backend {

QString desktopEntryExecArgument(const QString& argument) {
    QString quoted;
    for (QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted = '"' + quoted + '"';
    // The key file itself escapes backslashes, and "%" introduces field codes.
    quoted.replace("\\", "\\\\");
    quoted.replace("%", "%%");
    return quoted;
}

XdgLoginItems::XdgLoginItems(QString identifier, QString name, QString executablePath)
    : identifier_(std::move(identifier)), name_(std::move(name)), executable_(std::move(executablePath)) {}

QString XdgLoginItems::entryPath() const {
    return Paths::autostart() + "/" + identifier_ + ".desktop";
}

LoginItems::Status XdgLoginItems::status() const {
    QFile f(entryPath());
    if (!f.open(QIODevice::ReadOnly)) return Status::notRegistered;
    // An entry the user switched off in the session settings carries Hidden=true.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (line.trimmed().toLower() == "hidden=true") return Status::notRegistered;
    return Status::enabled;
}

QString XdgLoginItems::registerMainApp() {
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the autostart folder");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    QByteArray text = "[Desktop Entry]\nType=Application\nName=" + name_.toUtf8() +
                      "\nExec=" + desktopEntryExecArgument(executable_).toUtf8() +
                      "\nX-GNOME-Autostart-enabled=true\nNoDisplay=true\n";
    f.write(text);
    if (!f.commit()) return f.errorString();
    return {};
}

QString XdgLoginItems::unregisterMainApp() {
    QFile f(entryPath());
    if (!f.exists()) return {};
    if (!f.remove()) return f.errorString();
    return {};
}

} // namespace tovrika::platform::linux_backend
