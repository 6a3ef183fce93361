#include "calculator/color/ColorMemory.h"
#include "platform/Defaults.h"

#include <QSet>
#include <QVariantList>

namespace tovrika {

namespace {

QStringList entriesOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantList) return {};
    QStringList out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() != QMetaType::QString) return {};
        out.append(item.toString());
    }
    return out;
}

QVariant storedForm(const QStringList& entries) {
    QVariantList out;
    for (const QString& e : entries)
        out.append(e);
    return out;
}

QStringList firstOccurrences(const QStringList& entries) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& e : entries)
        if (!seen.contains(e)) {
            seen.insert(e);
            out.append(e);
        }
    return out;
}

QStringList change(platform::Defaults& defaults, const std::function<QStringList(const QStringList&)>& edit) {
    QStringList result;
    defaults.update(defaults.applicationDomain(), ColorMemory::key, [&](const QVariant& stored) {
        result = edit(entriesOf(stored));
        return storedForm(result);
    });
    return result;
}

} // namespace

QStringList ColorMemory::load(platform::Defaults& defaults) {
    defaults.reload(defaults.applicationDomain());
    return entriesOf(defaults.object(key));
}

QStringList ColorMemory::remember(platform::Defaults& defaults, const Color& color) {
    const QString hex = hexString(color);
    return change(defaults, [&](const QStringList& stored) { return remembered(stored, hex); });
}

QStringList ColorMemory::clear(platform::Defaults& defaults) {
    return change(defaults, [](const QStringList&) { return QStringList(); });
}

QStringList ColorMemory::loadPalette(platform::Defaults& defaults, const QStringList& loaded,
                                     LoadChoice choice) {
    return change(defaults, [&](const QStringList& stored) { return merged(loaded, stored, choice); });
}

QStringList ColorMemory::remembered(const QStringList& memory, const QString& hex) {
    QStringList out{hex};
    for (const QString& e : memory)
        if (normalized(e).compare(hex, Qt::CaseInsensitive) != 0) out.append(e);
    if (out.size() > limit) out.resize(limit);
    return out;
}

QStringList ColorMemory::merged(const QStringList& loaded, const QStringList& memory, LoadChoice choice) {
    QStringList all;
    for (const QString& e : loaded)
        all.append(normalized(e));
    if (choice == LoadChoice::Add)
        for (const QString& e : memory)
            all.append(normalized(e));
    QStringList out = firstOccurrences(all);
    if (out.size() > limit) out.resize(limit);
    return out;
}

QString ColorMemory::normalized(const QString& entry) {
    if (const auto c = colorFromHex(entry)) return hexString(*c);
    return entry.toUpper();
}

} // namespace tovrika
