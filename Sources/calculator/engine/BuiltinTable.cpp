#include "calculator/engine/BuiltinTable.h"

#include <QHash>

namespace tovrika {

std::optional<std::vector<double>> BuiltinCall::scalars(int n) const {
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
        const auto value = i < args.size() ? ctx.scalar(args[i]) : std::nullopt;
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

const std::vector<const Builtin*>& allBuiltins() {
    static const std::vector<const Builtin*> all = [] {
        std::vector<const Builtin*> list;
        for (const BuiltinTable* table : {&numericMethodsBuiltins(), &statisticsBuiltins(),
                                          &vectorMatrixBuiltins(), &elementaryBuiltins()})
            for (const Builtin& builtin : *table)
                list.push_back(&builtin);
        return list;
    }();
    return all;
}

const Builtin* findBuiltin(const QString& name) {
    static const QHash<QString, const Builtin*> index = [] {
        QHash<QString, const Builtin*> byName;
        for (const Builtin* builtin : allBuiltins())
            if (!byName.contains(builtin->name)) byName.insert(builtin->name, builtin);
        return byName;
    }();
    return index.value(name, nullptr);
}

} // namespace tovrika
