#pragma once
// The lower-case Greek letters a name in a formula stands for: the LaTeX writer writes a backslash
// and the name, the formula renderer the letter itself. Names are matched in lower case, so Alpha
// and ALPHA are α too; there are no capitals, no omicron and no final sigma.
#include <QStringView>
#include <span>

namespace tovrika {

struct GreekLetter {
    QStringView name; // lower case; also the LaTeX command without its backslash
    QStringView letter;
};

// The 23 letters: alpha to omega, then pi.
std::span<const GreekLetter> greekLetters();
// The letter a lower-case name stands for, or null.
const GreekLetter* findGreekLetter(QStringView lowerName);

} // namespace tovrika
