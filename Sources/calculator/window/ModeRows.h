#pragma once
// The fourteen calculator modes and their arrangement in the window's two rows, kept in the
// standard user defaults.
#include <QList>
#include <QString>
#include <optional>

namespace tovrika {

namespace platform {
class Defaults;
}

enum class CalcMode : quint8 {
    simple,
    engineering,
    programmer,
    console,
    shell,
    graph,
    dates,
    units,
    currency,
    accounting,
    color,
    table,
    viewer,
    matrix,
};

constexpr int calcModeCount = 14;

QString calcModeTitle(CalcMode mode);
std::optional<CalcMode> calcModeFromRaw(qint64 raw);
QList<CalcMode> allCalcModes();
inline int calcModeRaw(CalcMode m) {
    return int(m);
}

struct ModeSlot {
    int row = 0; // 0 top, 1 bottom
    int index = 0;
    bool operator==(const ModeSlot&) const = default;
};

class ModeRows {
public:
    static constexpr const char* topKey = "calcSegTopOrder";
    static constexpr const char* bottomKey = "calcSegBottomOrder";
    static constexpr const char* lastModeKey = "calcLastMode";

    static QList<CalcMode> defaultTop();
    static QList<CalcMode> defaultBottom();

    // Reads both rows, repairs them (every mode exactly once) and writes the repaired form back.
    void load(platform::Defaults& defaults);
    void save(platform::Defaults& defaults) const;

    const QList<CalcMode>& top() const { return top_; }
    const QList<CalcMode>& bottom() const { return bottom_; }
    const QList<CalcMode>& row(int r) const { return r == 0 ? top_ : bottom_; }
    void setRows(QList<CalcMode> top, QList<CalcMode> bottom);

    std::optional<CalcMode> modeAt(ModeSlot slot) const;
    std::optional<ModeSlot> slotOf(CalcMode mode) const;
    // Exchanges the modes of two slots; false (and no change) when either slot is empty.
    bool swap(ModeSlot a, ModeSlot b);

    // The last selected mode; simple when nothing usable is stored.
    static CalcMode lastMode(const platform::Defaults& defaults);
    static void storeLastMode(platform::Defaults& defaults, CalcMode mode);

private:
    QList<CalcMode> top_;
    QList<CalcMode> bottom_;
};

} // namespace tovrika
