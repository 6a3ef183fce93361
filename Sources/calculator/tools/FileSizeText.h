#pragma once
// A file's size where a refusal names it beside a limit: megabytes (MiB) with one decimal, rounded
// up, so a file just over the limit never reads as the limit itself ("8.1 MB; at most 8 MB").
#include <QString>

namespace tovrika {

inline QString megabytesRoundedUp(qint64 bytes) {
    constexpr qint64 mib = 1024 * 1024;
    const qint64 tenths = bytes / mib * 10 + (bytes % mib * 10 + mib - 1) / mib;
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
}

} // namespace tovrika
