#pragma once
// The accounting keys' tax rate in percent, shared by every window through the user defaults.
#include <QString>

namespace tovrika {

namespace platform {
class Defaults;
}

struct VatRate {
    VatRate() = delete;
    static constexpr const char* key = "calcVatRate";
    static constexpr double fallback = 20.0;
    // The stored rate, or 20 when none (or no number) is stored.
    static double current(const platform::Defaults& defaults);
    // Stores the text's rate when it reads as a number from 0 up to (not including) 1000; a comma
    // counts as a decimal point. Returns the text the field shows afterwards.
    static QString commit(platform::Defaults& defaults, const QString& text);
    // 20 for whole numbers, "%g" otherwise (7.5, 12.3457).
    static QString trimmedRate(double rate);
};

} // namespace tovrika
