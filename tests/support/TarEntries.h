#pragma once
// Update archives written entry by entry: ustar headers with their checksums, and pax records, so
// a test or a benchmark can build the archive it needs, faults and all.
#include <QByteArray>
#include <QList>
#include <utility>

namespace tovrika::test {

struct TarEntry {
    QByteArray name;
    char type = '0';
    QByteArray data{};
    QByteArray link{};
    int mode = 0644;
};

inline QByteArray tarOctal(qint64 v, int width) {
    return QByteArray::number(v, 8).rightJustified(width - 1, '0') + '\0';
}

// The entry's header and data, padded to whole blocks.
inline QByteArray tarEntry(const TarEntry& e) {
    QByteArray h(512, '\0');
    h.replace(0, e.name.size(), e.name);
    h.replace(100, 8, tarOctal(e.mode, 8));
    h.replace(108, 8, tarOctal(0, 8));
    h.replace(116, 8, tarOctal(0, 8));
    h.replace(124, 12, tarOctal(e.data.size(), 12));
    h.replace(136, 12, tarOctal(0, 12));
    h[156] = e.type;
    h.replace(157, e.link.size(), e.link);
    h.replace(257, 6, QByteArray("ustar\0", 6));
    h.replace(263, 2, "00");
    h.replace(148, 8, QByteArray(8, ' '));
    unsigned sum = 0;
    for (char c : h)
        sum += static_cast<unsigned char>(c);
    h.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return h + e.data + QByteArray((512 - e.data.size() % 512) % 512, '\0');
}

// A pax header with one record for each key (path, linkpath, size) and its value, NUL bytes and all.
inline TarEntry paxEntry(const QList<std::pair<QByteArray, QByteArray>>& records) {
    QByteArray data;
    for (const auto& [key, value] : records) {
        const QByteArray body = " " + key + "=" + value + "\n";
        // The record's length counts its own digits.
        qsizetype length = body.size() + 1;
        while (QByteArray::number(length).size() + body.size() != length)
            ++length;
        data += QByteArray::number(length) + body;
    }
    return {"PaxHeader", 'x', data};
}

} // namespace tovrika::test
