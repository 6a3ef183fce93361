#include "platform/PropertyList.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QDir>
#include <plist/plist.h>
#include <cstdlib>

namespace tovrika::platform {
namespace {

// Property-list dates count from 2001-01-01 UTC.
constexpr qint64 kReferenceEpoch = 978307200;

QVariant fromNode(plist_t node, int depth) {
    if (!node || depth > 256) return {};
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
        return QVariant(QDateTime::fromMSecsSinceEpoch((kReferenceEpoch + sec) * 1000 + usec / 1000, Qt::UTC));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) list.append(fromNode(plist_array_get_item(node, i), depth + 1));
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
    case QMetaType::Bool: return plist_new_bool(v.toBool());
    case QMetaType::LongLong: return plist_new_uint(static_cast<uint64_t>(v.toLongLong()));
    case QMetaType::Double: return plist_new_real(v.toDouble());
    case QMetaType::QString: return plist_new_string(v.toString().toUtf8().constData());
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
        for (const QString& s : v.toStringList()) out.append(s);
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

std::optional<QVariant> PropertyList::parse(const QByteArray& data) {
    if (data.isEmpty()) return std::nullopt;
    plist_t root = nullptr;
    if (plist_is_binary(data.constData(), uint32_t(data.size())))
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    else
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    if (!root) return std::nullopt;
    QVariant v = fromNode(root, 0);
    plist_free(root);
    if (!v.isValid()) return std::nullopt;
    return v;
}

std::optional<QVariant> PropertyList::readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(f.readAll());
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
