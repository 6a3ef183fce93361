#include "platform/linux/XdgUrlSchemes.h"
#include "platform/Paths.h"
#include "platform/linux/XdgLoginItems.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace tovrika::platform::linux_backend {

QString registerUrlSchemes(const Bundle& bundle, const QString& executablePath, Processes& processes) {
    const auto info = bundle.infoDictionary();
    const QString identifier = bundle.identifier();
    if (!info || identifier.isEmpty() || identifier.contains('/')) return {};
    QStringList schemes;
    for (const QVariant& type : info->value("CFBundleURLTypes").toList())
        for (const QVariant& scheme : type.toMap().value("CFBundleURLSchemes").toList()) {
            const QString s = scheme.toString();
            // A scheme is letters, digits, "+", "-" and "." only.
            bool valid = !s.isEmpty() && s[0].isLetter();
            for (QChar c : s)
                valid =
                    valid && c.unicode() < 128 && (c.isLetterOrNumber() || c == '+' || c == '-' || c == '.');
            if (valid) schemes << s;
        }
    if (schemes.isEmpty()) return {};

    QString name = bundle.infoString("CFBundleName");
    if (name.isEmpty()) name = identifier;
    QStringList mimeTypes;
    for (const QString& s : schemes)
        mimeTypes << "x-scheme-handler/" + s;
    const QByteArray text = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                            "\nExec=" + desktopEntryExecArgument(executablePath).toUtf8() +
                            " %u\nMimeType=" + mimeTypes.join(';').toUtf8() + ";\nNoDisplay=true\n";

    const QString folder = Paths::userApplications();
    const QString path = folder + "/" + identifier + ".desktop";
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text) return path;
    existing.close();
    if (!QDir().mkpath(folder)) return {};
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(text);
    if (!f.commit()) return {};
    processes.run("xdg-mime", QStringList{"default", identifier + ".desktop"} + mimeTypes, {}, 10);
    return path;
}

} // namespace tovrika::platform::linux_backend
