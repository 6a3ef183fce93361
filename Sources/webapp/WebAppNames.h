#pragma once
// The address and the name a web app is made from, and the names derived from them.
#include <QString>
#include <QUrl>
#include <optional>

namespace tovrika {

struct WebAppNames {
    WebAppNames() = delete;

    // The address as it will be stored: trimmed, "https://" in front when it has no scheme.
    // nullopt for an empty field, the bare "https://" and text that is no address.
    static std::optional<QUrl> normalizeAddress(const QString& typed);
    // Why `normalizeAddress` answers nothing for `typed`, as a sentence for the user; empty when it
    // answers an address.
    static QString addressProblem(const QString& typed);
    // The name field trimmed; when empty, the address's host without "www.", or "Web App".
    static QString resolveName(const QString& typed, const QUrl& address);
    // Why a name cannot be a bundle folder's name; empty when it can. The name becomes a folder
    // inside the user's Applications folder, so it must stay one plain file name there.
    static QString nameProblem(const QString& name);
    // The executable name: letters, marks and digits kept, everything else "_"; "WebApp" when
    // nothing is kept.
    static QString executableName(const QString& name);
    // "com.tovrika.webapp." + the executable name lower-cased + "." + a short hash of the name as
    // typed and the address, so names that sanitise alike never share settings or site data.
    static QString bundleIdentifier(const QString& name, const QUrl& address);
};

} // namespace tovrika
