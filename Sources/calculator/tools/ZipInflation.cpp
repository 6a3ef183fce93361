#include "calculator/tools/ZipInflation.h"

#include <QList>
#include <algorithm>
#include <optional>
#include <utility>
#include <zlib.h>

namespace tovrika {

namespace {

constexpr quint32 endSignature = 0x06054b50, end64Signature = 0x06064b50, locator64Signature = 0x07064b50,
                  entrySignature = 0x02014b50, localSignature = 0x04034b50;
constexpr quint32 unknown32 = 0xffffffff;

quint64 le(const QByteArray& b, qint64 at, int bytes) {
    if (at < 0 || at + bytes > b.size()) return 0;
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

struct Part {
    QString name;
    int method = 0;
    quint64 compressed = 0, size = 0, local = 0;
};

struct Directory {
    qint64 start = 0;  // where the central directory lies in the bytes
    quint64 count = 0; // its entries
    qint64 shift = 0;  // the bytes in front of the archive, which its offsets do not count
};

// The central directory found from the end record (and its 64-bit form when that is in use).
std::optional<Directory> directory(const QByteArray& b) {
    const qint64 earliest = std::max<qint64>(0, b.size() - 22 - 0xffff);
    qint64 end = b.size() - 22;
    while (end >= earliest && le(b, end, 4) != endSignature)
        --end;
    if (end < earliest) return std::nullopt;
    quint64 count = le(b, end + 10, 2), size = le(b, end + 12, 4), offset = le(b, end + 16, 4);
    qint64 record = end;
    const qint64 locator = end - 20;
    if (le(b, locator, 4) == locator64Signature) {
        record = qint64(le(b, locator + 8, 8));
        // The 64-bit record normally stands just before the locator; with bytes in front, there.
        if (le(b, record, 4) != end64Signature) record = locator - 56;
        if (le(b, record, 4) != end64Signature) return std::nullopt;
        count = le(b, record + 32, 8);
        size = le(b, record + 40, 8);
        offset = le(b, record + 48, 8);
    }
    if (size > quint64(record) || offset > quint64(record) - size) return std::nullopt;
    const qint64 shift = record - qint64(offset + size);
    return Directory{qint64(offset) + shift, count, shift};
}

// The entries of the directory, their 64-bit sizes and offsets read from their extra fields.
std::optional<QList<Part>> parts(const QByteArray& b, const Directory& d) {
    QList<Part> out;
    qint64 at = d.start;
    for (quint64 i = 0; i < d.count; ++i) {
        if (le(b, at, 4) != entrySignature) return std::nullopt;
        Part p;
        p.method = int(le(b, at + 10, 2));
        p.compressed = le(b, at + 20, 4);
        p.size = le(b, at + 24, 4);
        p.local = le(b, at + 42, 4);
        const qint64 name = le(b, at + 28, 2), extra = le(b, at + 30, 2), comment = le(b, at + 32, 2);
        p.name = QString::fromUtf8(b.mid(at + 46, name));
        for (qint64 e = at + 46 + name; e + 4 <= at + 46 + name + extra;) {
            const qint64 id = le(b, e, 2), length = le(b, e + 2, 2);
            qint64 field = e + 4;
            if (id == 1) {
                for (quint64* v : {&p.size, &p.compressed, &p.local})
                    if (*v == unknown32) *v = le(b, std::exchange(field, field + 8), 8);
            }
            e += 4 + length;
        }
        out.append(p);
        at += 46 + name + extra + comment;
    }
    return out;
}

// Inflates one part into a scratch buffer, counting; stops once it gives more than `limit`.
qint64 inflatedSize(const QByteArray& b, qint64 data, quint64 compressed, quint64 limit) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return 0;
    const qint64 available = std::max<qint64>(0, std::min<qint64>(qint64(compressed), b.size() - data));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.constData() + data));
    z.avail_in = uInt(available);
    static thread_local QByteArray scratch(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    int result = Z_OK;
    while (result == Z_OK && quint64(total) <= limit) {
        z.next_out = reinterpret_cast<Bytef*>(scratch.data());
        z.avail_out = uInt(scratch.size());
        result = inflate(&z, Z_NO_FLUSH);
        total += scratch.size() - qint64(z.avail_out);
        if (result == Z_BUF_ERROR && z.avail_out != 0) break; // the input ended early
    }
    inflateEnd(&z);
    return total;
}

} // namespace

ZipInflation ZipInflation::check(const QByteArray& archive, qint64 bound) {
    ZipInflation out;
    const auto dir = directory(archive);
    const auto list = dir ? parts(archive, *dir) : std::nullopt;
    if (!list) return out;
    out.verdict = Verdict::fits;
    for (const Part& p : *list) {
        out.declared += qint64(std::min<quint64>(p.size, quint64(bound) + 1));
        if (quint64(out.declared) > quint64(bound)) {
            out.verdict = Verdict::tooLarge;
            out.part = p.name;
            return out;
        }
    }
    for (const Part& p : *list) {
        const qint64 local = qint64(p.local) + dir->shift;
        if (p.method != Z_DEFLATED || le(archive, local, 4) != localSignature) continue;
        const qint64 data =
            local + 30 + qint64(le(archive, local + 26, 2)) + qint64(le(archive, local + 28, 2));
        const qint64 size = inflatedSize(archive, data, p.compressed, p.size);
        out.inflated += size;
        if (quint64(size) > p.size) {
            out.verdict = Verdict::lying;
            out.part = p.name;
            return out;
        }
    }
    return out;
}

} // namespace tovrika
