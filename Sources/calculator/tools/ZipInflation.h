#pragma once
// What a zip archive (a workbook) takes once its parts are inflated, measured before the page is
// given it: a file of a few megabytes may say, or hide, that a part inflates to gigabytes, which
// the page's reader would build in memory for minutes before refusing it.
#include <QByteArray>
#include <QString>

namespace tovrika {

struct ZipInflation {
    enum class Verdict {
        fits,     // every part inflates within the bound and to the size its header says
        tooLarge, // the sizes the headers declare add up to more than the bound
        lying,    // a part inflates to more than its header declares
        notZip    // no archive the check can read: the page's reader decides
    };
    Verdict verdict = Verdict::notZip;
    qint64 declared = 0; // the inflated sizes the headers declare, added up
    qint64 inflated = 0; // the bytes the check inflated before its verdict
    QString part;        // the part that was too large or lied

    // Reads the central directory of `archive` (which may follow other bytes, as in a
    // self-extracting archive) and refuses at once when the declared sizes exceed `bound`; then
    // inflates every part while counting, and stops as soon as one gives more than it declared.
    static ZipInflation check(const QByteArray& archive, qint64 bound);
};

} // namespace tovrika
