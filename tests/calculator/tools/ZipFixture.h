#pragma once
// Zip archives made by the tests: workbooks of a few megabytes whose sheet inflates to gigabytes,
// with a header that says so or one that says far less.
#include <QByteArray>
#include <QList>
#include <zlib.h>

namespace tovrika::test {

// A raw deflate stream of `mib` MiB of zeros, made in milliseconds: after the first MiB, zlib
// writes every further MiB of zeros as the same bytes, so those are repeated. Empty when zlib
// does otherwise.
inline QByteArray deflatedZeros(int mib) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_RLE) != Z_OK) return {};
    QByteArray zeros(1024 * 1024, '\0'), out(64 * 1024, Qt::Uninitialized);
    const auto next = [&](int flush) {
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = flush == Z_FINISH ? 0 : uInt(zeros.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        return out.left(out.size() - int(z.avail_out));
    };
    const QByteArray first = next(Z_SYNC_FLUSH), repeated = next(Z_SYNC_FLUSH), third = next(Z_SYNC_FLUSH);
    const QByteArray last = next(Z_FINISH);
    deflateEnd(&z);
    if (third != repeated || mib < 2) return {};
    return first + repeated.repeated(mib - 1) + last;
}

struct ZipPart {
    QByteArray name;
    QByteArray data;  // as stored: deflated unless `method` is 0
    quint32 declared; // the inflated size the headers say
    quint16 method = 8;
};

inline void putLe(QByteArray& out, quint64 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// The parts in a zip archive with a central directory (checksums left 0: the readers do not check).
inline QByteArray zipOf(const QList<ZipPart>& parts) {
    QByteArray out, directory;
    for (const ZipPart& p : parts) {
        const quint64 local = quint64(out.size());
        for (QByteArray* header : {&out, &directory}) {
            const bool central = header == &directory;
            putLe(*header, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) putLe(*header, 20, 2); // made by
            putLe(*header, 20, 2);              // needed
            putLe(*header, 0, 2);               // flags
            putLe(*header, p.method, 2);
            putLe(*header, 0, 4); // time and date
            putLe(*header, 0, 4); // checksum
            putLe(*header, quint64(p.data.size()), 4);
            putLe(*header, p.declared, 4);
            putLe(*header, quint64(p.name.size()), 2);
            putLe(*header, 0, 2); // extra
            if (central) {
                putLe(*header, 0, 2 + 2 + 2 + 4); // comment, disk, attributes
                putLe(*header, local, 4);
            }
            header->append(p.name);
        }
        out.append(p.data);
    }
    const quint64 start = quint64(out.size());
    out.append(directory);
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 4);
    putLe(out, quint64(parts.size()), 2);
    putLe(out, quint64(parts.size()), 2);
    putLe(out, quint64(directory.size()), 4);
    putLe(out, start, 4);
    putLe(out, 0, 2);
    return out;
}

} // namespace tovrika::test
