#include "calculator/window/ModeRows.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QVariantList>

namespace tovrika {

QString calcModeTitle(CalcMode mode) {
    switch (mode) {
    case CalcMode::simple:
        return QCoreApplication::translate("CalcMode", "Simple");
    case CalcMode::engineering:
        return QCoreApplication::translate("CalcMode", "Engineering");
    case CalcMode::programmer:
        return QCoreApplication::translate("CalcMode", "Programmer");
    case CalcMode::console:
        return QCoreApplication::translate("CalcMode", "MAT LAB", "имя режима, не переводится");
    case CalcMode::shell:
        return QCoreApplication::translate("CalcMode", "Shell", "обычная системная консоль");
    case CalcMode::graph:
        return QCoreApplication::translate("CalcMode", "Graph");
    case CalcMode::dates:
        return QCoreApplication::translate("CalcMode", "Dates");
    case CalcMode::units:
        return QCoreApplication::translate("CalcMode", "Units");
    case CalcMode::currency:
        return QCoreApplication::translate("CalcMode", "Currency");
    case CalcMode::accounting:
        return QCoreApplication::translate("CalcMode", "Accounting");
    case CalcMode::color:
        return QCoreApplication::translate("CalcMode", "Color");
    case CalcMode::table:
        return QCoreApplication::translate("CalcMode", "Table");
    case CalcMode::viewer:
        return QCoreApplication::translate("CalcMode", "XML/JSON");
    case CalcMode::matrix:
        return QCoreApplication::translate("CalcMode", "Matrices");
    }
    return {};
}

std::optional<CalcMode> calcModeFromRaw(qint64 raw) {
    if (raw < 0 || raw >= calcModeCount) return std::nullopt;
    return CalcMode(raw);
}

QList<CalcMode> allCalcModes() {
    QList<CalcMode> out;
    for (int i = 0; i < calcModeCount; ++i)
        out.append(CalcMode(i));
    return out;
}

QList<CalcMode> ModeRows::defaultTop() {
    return {CalcMode::simple,  CalcMode::engineering, CalcMode::programmer,
            CalcMode::console, CalcMode::graph,       CalcMode::dates};
}

QList<CalcMode> ModeRows::defaultBottom() {
    return {CalcMode::units, CalcMode::currency, CalcMode::accounting, CalcMode::color,
            CalcMode::table, CalcMode::viewer,   CalcMode::matrix,     CalcMode::shell};
}

namespace {

// An array of integers; anything else (or any non-integer element) reads as an empty row.
QList<CalcMode> decodeRow(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QVariantList) return {};
    const QVariantList list = stored.toList();
    QList<CalcMode> out;
    for (const QVariant& v : list)
        if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) return {};
    for (const QVariant& v : list)
        if (auto m = calcModeFromRaw(v.toLongLong())) out.append(*m);
    return out;
}

QVariantList encodeRow(const QList<CalcMode>& row) {
    QVariantList out;
    for (CalcMode m : row)
        out.append(qlonglong(calcModeRaw(m)));
    return out;
}

} // namespace

void ModeRows::load(platform::Defaults& defaults) {
    QList<CalcMode> top = decodeRow(defaults.object(topKey));
    QList<CalcMode> bottom = decodeRow(defaults.object(bottomKey));
    if (top.isEmpty() && bottom.isEmpty()) {
        top = defaultTop();
        bottom = defaultBottom();
    }
    QList<CalcMode> t, b;
    for (CalcMode m : top)
        if (!t.contains(m)) t.append(m);
    for (CalcMode m : bottom)
        if (!t.contains(m) && !b.contains(m)) b.append(m);
    for (CalcMode m : allCalcModes()) {
        if (t.contains(m) || b.contains(m)) continue;
        if (b.size() < t.size())
            b.append(m);
        else
            t.append(m);
    }
    top_ = t;
    bottom_ = b;
    save(defaults);
}

void ModeRows::save(platform::Defaults& defaults) const {
    defaults.set(topKey, encodeRow(top_));
    defaults.set(bottomKey, encodeRow(bottom_));
}

void ModeRows::setRows(QList<CalcMode> top, QList<CalcMode> bottom) {
    top_ = std::move(top);
    bottom_ = std::move(bottom);
}

std::optional<CalcMode> ModeRows::modeAt(ModeSlot slot) const {
    if (slot.row != 0 && slot.row != 1) return std::nullopt;
    const auto& r = row(slot.row);
    if (slot.index < 0 || slot.index >= r.size()) return std::nullopt;
    return r[slot.index];
}

std::optional<ModeSlot> ModeRows::slotOf(CalcMode mode) const {
    if (int i = int(top_.indexOf(mode)); i >= 0) return ModeSlot{0, i};
    if (int j = int(bottom_.indexOf(mode)); j >= 0) return ModeSlot{1, j};
    return std::nullopt;
}

bool ModeRows::swap(ModeSlot a, ModeSlot b) {
    auto ma = modeAt(a), mb = modeAt(b);
    if (!ma || !mb) return false;
    (a.row == 0 ? top_ : bottom_)[a.index] = *mb;
    (b.row == 0 ? top_ : bottom_)[b.index] = *ma;
    return true;
}

CalcMode ModeRows::lastMode(const platform::Defaults& defaults) {
    const QVariant v = defaults.object(lastModeKey);
    if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) return CalcMode::simple;
    return calcModeFromRaw(v.toLongLong()).value_or(CalcMode::simple);
}

void ModeRows::storeLastMode(platform::Defaults& defaults, CalcMode mode) {
    defaults.set(lastModeKey, qlonglong(calcModeRaw(mode)));
}

CalcMode ModeRows::restoreLastMode(platform::Defaults& defaults) {
    const CalcMode last = lastMode(defaults);
    const QString domain = defaults.applicationDomain();
    const QVariant opening = defaults.value(domain, openingModeKey);
    if (!opening.isValid()) return last;
    std::optional<CalcMode> failed;
    if (opening.typeId() == QMetaType::LongLong || opening.typeId() == QMetaType::Int)
        failed = calcModeFromRaw(opening.toLongLong());
    const CalcMode restored = failed == last ? CalcMode::simple : last;
    if (restored != last) storeLastMode(defaults, restored);
    // Written through together with the last mode.
    defaults.update(domain, openingModeKey, [](const QVariant&) { return QVariant(); });
    return restored;
}

void ModeRows::beginOpening(platform::Defaults& defaults, CalcMode mode) {
    defaults.update(defaults.applicationDomain(), openingModeKey,
                    [mode](const QVariant&) { return QVariant(qlonglong(calcModeRaw(mode))); });
}

void ModeRows::endOpening(platform::Defaults& defaults, CalcMode mode) {
    const QVariant mark(qlonglong(calcModeRaw(mode)));
    // Another window of this process may have marked its own opening since.
    defaults.update(defaults.applicationDomain(), openingModeKey,
                    [mark](const QVariant& stored) { return stored == mark ? QVariant() : stored; });
}

} // namespace tovrika
