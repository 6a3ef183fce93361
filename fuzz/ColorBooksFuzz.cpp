// Feeds random bytes to the colour-book readers (binary book, swatch exchange, text and JSON) and
// to the palette loader, as files a user or another application left on disk. Besides crashes,
// sanitizer reports, hangs and runaway allocations, an entry whose colour is not a number in
// 0...1 or a loaded palette colour that is not #RRGGBB is a finding.
#include "calculator/color/ColorCatalog.h"
#include "calculator/color/ColorMemory.h"
#include "calculator/color/ColorPalette.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tovrika;

namespace {

void check(const QList<ColorCatalog::Entry>& entries) {
    for (const ColorCatalog::Entry& e : entries) {
        for (double v : e.color.components())
            if (!(v >= 0 && v <= 1)) std::abort();
        if (hexString(e.color).size() != 7) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(ColorCatalog::parseACB(bytes));
    check(ColorCatalog::parseASE(bytes));
    const QString text = QString::fromUtf8(bytes);
    check(ColorCatalog::parse(text));
    (void)ColorCatalog::color(text);
    (void)colorFromHex(text);

    static const QRegularExpression hexForm(QStringLiteral("^#[0-9A-F]{6}$"));
    const QStringList palette = ColorPalette::parse(text);
    if (palette.size() > ColorMemory::limit) std::abort();
    for (const QString& c : palette)
        if (!hexForm.match(c).hasMatch()) std::abort();
    return 0;
}
