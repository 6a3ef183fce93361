#pragma once
// The matrix mode's operations by button tag: reads A, B and k as the editors hold them and gives
// the text the result view shows.
#include <QString>

namespace tovrika {

struct MatrixOutcome {
    QString text;
    bool error = false;
};

class MatrixOperation {
public:
    static QString title(int tag);
    // Whether the operation reads editor B.
    static bool readsB(int tag);
    // Runs one operation; nothing to show (empty text, no error) for a tag outside 1...13 when A
    // reads well.
    static MatrixOutcome run(int tag, const QString& a, const QString& b, const QString& k);
    // The scalar k: a comma counts as the decimal point; the number must fill the whole text.
    static bool readScalar(const QString& text, double& out);
};

} // namespace tovrika
