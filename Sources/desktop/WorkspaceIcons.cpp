#include "desktop/WorkspaceIcons.h"
#include "platform/FolderIcons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace tovrika {

namespace {

QImage themeIcon(const QStringList& names, int side) {
    // Theme icons need the GUI application (headless tools get the drawn ones).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (icon.isNull()) continue;
        QImage image = icon.pixmap(side, side).toImage();
        if (!image.isNull()) return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return {};
}

} // namespace

QImage WorkspaceIcons::drawnIcon(bool folder, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    if (folder) {
        QPainterPath tab;
        tab.addRoundedRect(QRectF(0.08 * s, 0.18 * s, 0.38 * s, 0.2 * s), 0.04 * s, 0.04 * s);
        p.fillPath(tab, QColor(0x3d, 0x7e, 0xc9));
        QPainterPath body;
        body.addRoundedRect(QRectF(0.08 * s, 0.26 * s, 0.84 * s, 0.58 * s), 0.06 * s, 0.06 * s);
        p.fillPath(body, QColor(0x5b, 0x9b, 0xe6));
    } else {
        QPainterPath page;
        const double l = 0.2 * s, t = 0.08 * s, r = 0.8 * s, b = 0.92 * s, fold = 0.18 * s;
        page.moveTo(l, t);
        page.lineTo(r - fold, t);
        page.lineTo(r, t + fold);
        page.lineTo(r, b);
        page.lineTo(l, b);
        page.closeSubpath();
        p.fillPath(page, QColor(0xf4, 0xf4, 0xf4));
        p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), std::max(1.0, 0.02 * s)));
        p.drawPath(page);
        p.drawLine(QPointF(r - fold, t), QPointF(r - fold, t + fold));
        p.drawLine(QPointF(r - fold, t + fold), QPointF(r, t + fold));
    }
    return image;
}

QImage WorkspaceIcons::iconFor(platform::FolderIcons* folderIcons, const QString& path, int side) {
    const QFileInfo info(path);
    const bool folder = info.isDir();
    if (folder) {
        if (folderIcons)
            if (auto uri = folderIcons->customIcon(path)) {
                QImage own(QUrl(*uri).toLocalFile());
                if (!own.isNull())
                    return own.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
        QImage themed = themeIcon({"folder"}, side);
        return themed.isNull() ? drawnIcon(true, side) : themed;
    }
    // A handle on Qt's one process-wide, thread-safe MIME table; holds no state of its own.
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(info);
    QImage themed = themeIcon({type.iconName(), type.genericIconName(), "text-x-generic"}, side);
    return themed.isNull() ? drawnIcon(false, side) : themed;
}

} // namespace tovrika
