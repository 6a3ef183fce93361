#include "calculator/window/ModeBuilderTable.h"
#include "platform/KeyCodes.h"

#include <QKeyEvent>
#include <QLayout>
#include <QWidget>

namespace tovrika {

ModeBuilderTable::ModeBuilderTable() {
    empty_.build = [](CalculatorWindowController&, CalculatorWindowParts&, QWidget* body) {
        body->layout()->addWidget(new QWidget);
    };
}

void ModeBuilderTable::add(CalcMode mode, ModeBuilder builder) {
    builders_[mode] = std::move(builder);
}

const ModeBuilder& ModeBuilderTable::builder(CalcMode mode) const {
    auto it = builders_.find(mode);
    return it == builders_.end() ? empty_ : it->second;
}

ModeBuilderTable ModeBuilderTable::withOwnModes() {
    ModeBuilderTable table;
    registerKeypadModes(table);
    registerUnitModes(table);
    registerDateModes(table);
    registerCurrencyModes(table);
    registerProgrammerModes(table);
    return table;
}

std::optional<int> virtualKeyCodeOf(const QKeyEvent* e) {
    if (e->nativeScanCode() != 0)
        if (auto code = platform::virtualKeyCodeForX11(e->nativeScanCode())) return code;
    switch (e->key()) {
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Enter:
        return 76;
    case Qt::Key_Backspace:
        return 51;
    case Qt::Key_Escape:
        return 53;
    default:
        return std::nullopt;
    }
}

} // namespace tovrika
