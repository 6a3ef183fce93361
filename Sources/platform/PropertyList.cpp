#include "platform/PropertyList.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <plist/plist.h>
#include <vector>

namespace tovrika::platform {
namespace {

// Property-list dates count from 2001-01-01 UTC.
constexpr qint64 kReferenceEpoch = 978307200;

// libplist parses and frees recursively; anything past these bounds never reaches it.
constexpr int kMaxDepth = PropertyList::maxDepth;
constexpr qint64 kMaxNodes = 1 << 20;

// Nesting of XML elements. Comments, CDATA, processing instructions and the doctype are skipped;
// quoted attribute values may hold '>'.
bool xmlWithinBounds(const QByteArray& data, QString* why) {
    const char* p = data.constData();
    const qsizetype n = data.size();
    auto skipTo = [&](qsizetype from, const char* end) {
        qsizetype at = data.indexOf(end, from);
        return at < 0 ? n : at + qsizetype(std::strlen(end));
    };
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        if (p[i] != '<') {
            ++i;
            continue;
        }
        if (n - i >= 4 && std::strncmp(p + i, "<!--", 4) == 0) {
            i = skipTo(i + 4, "-->");
            continue;
        }
        if (n - i >= 9 && std::strncmp(p + i, "<![CDATA[", 9) == 0) {
            i = skipTo(i + 9, "]]>");
            continue;
        }
        if (n - i >= 2 && p[i + 1] == '?') {
            i = skipTo(i + 2, "?>");
            continue;
        }
        if (n - i >= 2 && p[i + 1] == '!') {
            // A doctype, possibly with an internal subset in brackets.
            int brackets = 0;
            for (i += 2; i < n; ++i) {
                if (p[i] == '[')
                    ++brackets;
                else if (p[i] == ']')
                    --brackets;
                else if (p[i] == '>' && brackets <= 0)
                    break;
            }
            ++i;
            continue;
        }
        const bool closing = n - i >= 2 && p[i + 1] == '/';
        char quote = 0;
        qsizetype j = i + 1;
        for (; j < n; ++j) {
            if (quote) {
                if (p[j] == quote) quote = 0;
            } else if (p[j] == '"' || p[j] == '\'') {
                quote = p[j];
            } else if (p[j] == '>') {
                break;
            }
        }
        if (j >= n) break; // unterminated: the parser rejects it
        if (closing)
            --depth;
        else if (p[j - 1] != '/' && ++depth > kMaxDepth) {
            if (why) *why = QString("nested deeper than %1 levels").arg(kMaxDepth);
            return false;
        }
        i = j + 1;
    }
    return true;
}

// The object graph of a binary property list, walked without recursion from its top object:
// depth and the number of nodes as the parser would build them (shared references count each
// time, so a cycle or a fan-out of shared containers is caught too).
bool binaryWithinBounds(const QByteArray& data, QString* why) {
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const quint64 size = quint64(data.size());
    auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (size < 8 + 32) return fail("truncated binary property list");
    auto readUInt = [&](quint64 at, unsigned width, quint64& out) {
        if (width == 0 || width > 8 || at > size || size - at < width) return false;
        out = 0;
        for (unsigned k = 0; k < width; ++k)
            out = (out << 8) | b[at + k];
        return true;
    };
    const quint64 trailer = size - 32;
    const unsigned offsetSize = b[trailer + 6];
    const unsigned refSize = b[trailer + 7];
    quint64 objects = 0, top = 0, table = 0;
    readUInt(trailer + 8, 8, objects);
    readUInt(trailer + 16, 8, top);
    readUInt(trailer + 24, 8, table);
    if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8 || objects == 0 || top >= objects ||
        table >= trailer || (trailer - table) / offsetSize < objects)
        return fail("damaged binary property list trailer");

    auto objectAt = [&](quint64 index, quint64& offset) {
        return index < objects && readUInt(table + index * offsetSize, offsetSize, offset) && offset < table;
    };
    struct Pending {
        quint64 index;
        int depth;
    };
    std::vector<Pending> stack{{top, 1}};
    qint64 nodes = 0;
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        if (++nodes > kMaxNodes) return fail(QString("more than %1 values").arg(kMaxNodes));
        if (at.depth > kMaxDepth) return fail(QString("nested deeper than %1 levels").arg(kMaxDepth));
        quint64 offset = 0;
        if (!objectAt(at.index, offset)) return fail("damaged binary property list offset");
        const unsigned marker = b[offset];
        const unsigned kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD) continue; // not a container
        quint64 count = marker & 0x0F;
        quint64 refs = offset + 1;
        if (count == 0x0F) {
            if (refs >= table || (b[refs] >> 4) != 0x1) return fail("damaged binary property list length");
            const unsigned width = 1u << (b[refs] & 0x0F);
            if (!readUInt(refs + 1, width, count)) return fail("damaged binary property list length");
            refs += 1 + width;
        }
        const quint64 entries = kind == 0xD ? count * 2 : count;
        if (count > size || refs > table || (table - refs) / refSize < entries)
            return fail("damaged binary property list container");
        for (quint64 k = 0; k < entries; ++k) {
            quint64 child = 0;
            readUInt(refs + k * refSize, refSize, child);
            stack.push_back({child, at.depth + 1});
            if (qint64(stack.size()) > kMaxNodes) return fail(QString("more than %1 values").arg(kMaxNodes));
        }
    }
    return true;
}

QVariant fromNode(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(bool(b));
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return QVariant(qlonglong(static_cast<int64_t>(u)));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        QString str = QString::fromUtf8(s ? s : "");
        std::free(s);
        return QVariant(str);
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &d, &len);
        QByteArray bytes(d ? d : "", int(len));
        std::free(d);
        return QVariant(bytes);
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return QVariant(
            QDateTime::fromMSecsSinceEpoch((kReferenceEpoch + sec) * 1000 + usec / 1000, Qt::UTC));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            list.append(fromNode(plist_array_get_item(node, i), depth + 1));
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!key) break;
            map.insert(QString::fromUtf8(key), fromNode(val, depth + 1));
            std::free(key);
        }
        std::free(it);
        return QVariant(map);
    }
    default:
        return {};
    }
}

plist_t toNode(const QVariant& raw) {
    QVariant v = toPropertyListValue(raw);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(v.toBool());
    case QMetaType::LongLong:
        return plist_new_uint(static_cast<uint64_t>(v.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(v.toDouble());
    case QMetaType::QString:
        return plist_new_string(v.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QDateTime: {
        qint64 ms = v.toDateTime().toMSecsSinceEpoch() - kReferenceEpoch * 1000;
        qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
    }
    case QMetaType::QVariantList: {
        plist_t arr = plist_new_array();
        for (const QVariant& item : v.toList())
            if (plist_t n = toNode(item)) plist_array_append_item(arr, n);
        return arr;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            if (plist_t n = toNode(it.value())) plist_dict_set_item(dict, it.key().toUtf8().constData(), n);
        return dict;
    }
    default:
        return nullptr;
    }
}

} // namespace

QVariant toPropertyListValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
        return v;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QVariant(qlonglong(v.toLongLong()));
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::QStringList: {
        QVariantList out;
        for (const QString& s : v.toStringList())
            out.append(s);
        return QVariant(out);
    }
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant& item : v.toList()) {
            QVariant n = toPropertyListValue(item);
            if (n.isValid()) out.append(n);
        }
        return QVariant(out);
    }
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) {
            QVariant n = toPropertyListValue(it.value());
            if (n.isValid()) out.insert(it.key(), n);
        }
        return QVariant(out);
    }
    default:
        return {};
    }
}

std::optional<QVariant> PropertyList::parse(const QByteArray& data, QString* why) {
    if (data.isEmpty()) return std::nullopt;
    if (data.size() > maxBytes) {
        if (why) *why = QString("larger than %1 bytes").arg(maxBytes);
        return std::nullopt;
    }
    plist_t root = nullptr;
    if (plist_is_binary(data.constData(), uint32_t(data.size()))) {
        if (!binaryWithinBounds(data, why)) return std::nullopt;
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    } else {
        if (!xmlWithinBounds(data, why)) return std::nullopt;
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    }
    if (!root) return std::nullopt;
    QVariant v = fromNode(root, 0);
    plist_free(root);
    if (!v.isValid()) return std::nullopt;
    return v;
}

std::optional<QVariant> PropertyList::readFile(const QString& path, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    if (f.size() > maxBytes) {
        if (why) *why = QString("larger than %1 bytes").arg(maxBytes);
        return std::nullopt;
    }
    return parse(f.readAll(), why);
}

QByteArray PropertyList::toXml(const QVariant& root) {
    plist_t node = toNode(root);
    if (!node) return {};
    char* out = nullptr;
    uint32_t len = 0;
    plist_to_xml(node, &out, &len);
    QByteArray bytes(out, int(len));
    plist_to_xml_free(out);
    plist_free(node);
    return bytes;
}

QByteArray PropertyList::toBinary(const QVariant& root) {
    plist_t node = toNode(root);
    if (!node) return {};
    char* out = nullptr;
    uint32_t len = 0;
    plist_to_bin(node, &out, &len);
    QByteArray bytes(out, int(len));
    plist_to_bin_free(out);
    plist_free(node);
    return bytes;
}

bool PropertyList::writeFile(const QString& path, const QVariant& root, bool binary) {
    QByteArray bytes = binary ? toBinary(root) : toXml(root);
    if (bytes.isEmpty()) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace tovrika::platform
