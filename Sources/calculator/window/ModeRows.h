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
    // The mode whose body is being built, present only while it is built.
    static constexpr const char* openingModeKey = "calcOpeningMode";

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

    // The mode a new window restores: the last selected one, unless the process ended while that
    // mode's body was being built (the opening mark is still there); then simple, which also
    // becomes the stored last mode, so a mode that brings the process down is not retried at
    // every start. The mark is dropped either way.
    static CalcMode restoreLastMode(platform::Defaults& defaults);
    // Brackets the building of a mode's body. Both write through to the store at once, so the
    // mark is on disk before the builder runs.
    static void beginOpening(platform::Defaults& defaults, CalcMode mode);
    static void endOpening(platform::Defaults& defaults, CalcMode mode);

private:
    QList<CalcMode> top_;
    QList<CalcMode> bottom_;
};

} // namespace tovrika
