#include "calculator/window/ModeBuilderTable.h"
#include "platform/Services.h"

#include <QLayout>
#include <QWidget>

namespace tovrika {

ModeBuilderTable::ModeBuilderTable() {
    empty_.build = [](CalculatorWindowController&, QWidget* body) { body->layout()->addWidget(new QWidget); };
}

void ModeBuilderTable::add(CalcMode mode, ModeBuilder builder) {
    builders_[mode] = std::move(builder);
}

const ModeBuilder& ModeBuilderTable::builder(CalcMode mode) const {
    auto it = builders_.find(mode);
    return it == builders_.end() ? empty_ : it->second;
}

namespace {

ModeBuilderTable withOwnModes() {
    ModeBuilderTable table;
    registerKeypadModes(table);
    registerUnitModes(table);
    registerDateModes(table);
    registerCurrencyModes(table);
    registerProgrammerModes(table);
    return table;
}

} // namespace

ModeBuilderTable& ModeBuilderTable::shared() {
    static ModeBuilderTable* table = [] {
        static ModeBuilderTable instance = withOwnModes();
        platform::services().addResetHook([] { instance = withOwnModes(); });
        return &instance;
    }();
    return *table;
}

} // namespace tovrika
