#include "keyboard/LayoutFlag.h"
#include "ui/Emblem.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>

namespace tovrika {

const QHash<QString, QString>& LayoutFlag::country() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        const char* pairs = "en US, ru RU, uk UA, be BY, kk KZ, de DE, fr FR, es ES, it IT, pt PT, tr TR, pl "
                            "PL, nl NL, sv SE, "
                            "no NO, da DK, fi FI, cs CZ, sk SK, hu HU, ro RO, bg BG, el GR, he IL, ar SA, hy "
                            "AM, ka GE, az AZ, "
                            "uz UZ, ky KG, tg TJ, tk TM, sr RS, hr HR, sl SI, lt LT, lv LV, et EE, zh CN, ja "
                            "JP, ko KR, th TH, "
                            "vi VN, hi IN, id ID";
        for (const QString& pair : QString::fromLatin1(pairs).split(", ")) {
            const QStringList parts = pair.split(' ');
            t.insert(parts[0], parts[1]);
        }
        return t;
    }();
    return table;
}

std::optional<QString> LayoutFlag::flagEmoji(const QString& countryCode) {
    QString out;
    for (char32_t c : countryCode.toUpper().toUcs4()) {
        if (c < U'A' || c > U'Z') return std::nullopt;
        const char32_t indicator = c + 127397;
        out += QString::fromUcs4(&indicator, 1);
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

QImage LayoutFlag::draw(const QString& text, double side, double scale) {
    const int px = std::max(1, int(std::ceil(side * scale)));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(side * 0.92))));
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double w = fm.horizontalAdvance(text), h = fm.height();
    const QRectF r(0, 0, side, side);
    p.drawText(QPointF(r.center().x() - w / 2, r.center().y() - h / 2 + fm.ascent()), text);
    return img;
}

QImage LayoutFlag::image(const std::optional<QString>& languageCode, double side, double scale) {
    if (!languageCode) return Emblem::image(side, 0.28, 0.5, 0, std::nullopt, scale);
    const QString code = languageCode->toLower();
    auto it = country().constFind(code);
    if (it != country().constEnd())
        if (auto emoji = flagEmoji(*it)) return draw(*emoji, side, scale);
    return Emblem::image(side, 0.28, 0.5, 0, code.toUpper(), scale);
}

} // namespace tovrika
