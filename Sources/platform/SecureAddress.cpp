#include "platform/SecureAddress.h"

#include <QStringList>
#include <QtGlobal>

namespace tovrika::platform {
namespace {
bool isLoopbackHost(const QString& host) {
    if (host == QLatin1String("localhost") || host == QLatin1String("::1")) return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127")) return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || n < 0 || n > 255) return false;
    }
    return true;
}
} // namespace

bool SecureAddress::isAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http") || qEnvironmentVariable(loopbackHttpVariable) != QLatin1String("1"))
        return false;
    return isLoopbackHost(url.host().toLower());
}

} // namespace tovrika::platform
