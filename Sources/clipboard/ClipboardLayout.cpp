#include "clipboard/ClipboardLayout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace tovrika::clipboard_layout {

namespace {
QString oneLine(QString text) {
    text.replace('\n', ' ');
    text.replace('\t', ' ');
    return text;
}
QString shortened(const QString& text, int limit) {
    return text.size() > limit ? text.left(limit) + QStringLiteral("…") : text;
}
QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.mid(begin, end - begin);
}
const QRect* screenFor(const QPoint& point, const QList<QRect>& screens) {
    for (const QRect& s : screens)
        if (s.contains(point)) return &s;
    return screens.isEmpty() ? nullptr : &screens.first();
}
} // namespace

QList<MenuItem> menuItems(const QStringList& entries) {
    QList<MenuItem> items;
    for (int i = 0; i < std::min<int>(entries.size(), maxMenuItems); ++i) {
        MenuItem item;
        item.title = QString::number(i + 1) + ".  " + shortened(oneLine(entries[i]), 80);
        if (i < 9)
            item.keyEquivalent = QString::number(i + 1);
        else if (i == 9)
            item.keyEquivalent = "0";
        item.text = entries[i];
        items.append(item);
    }
    return items;
}

QRect popupFrame(const QRect& anchor, const QList<QRect>& screens, int entryCount) {
    // The first screen that holds the anchor's lower-left corner, else the main (first) one.
    const QRect* screen = screenFor(anchor.bottomLeft(), screens);
    if (!screen) return {};
    const int height = std::max(entryCount, 1) * rowHeight + 2 * popupInset;
    const int right = screen->x() + screen->width();
    const int x =
        std::max(screen->x() + popupInset,
                 std::min(right - popupWidth - popupInset, anchor.x() + anchor.width() / 2 - popupWidth / 2));
    const int y = anchor.top() - popupInset - height;
    return QRect(x, y, popupWidth, height);
}

QRect rowFrame(int index) {
    return QRect(popupInset, popupInset + index * rowHeight, popupWidth - 2 * popupInset, rowHeight);
}

bool looksLikeURL(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.contains(' ')) return false;
    for (const char* prefix : {"http://", "https://", "www.", "ftp://"})
        if (trimmed.startsWith(QLatin1String(prefix))) return true;
    return false;
}

QString rowLabel(const RichEntry& entry) {
    switch (entry.kind) {
    case RichEntry::Kind::text:
        return shortened(trimSpacesAndTabs(oneLine(entry.text)), 70);
    case RichEntry::Kind::image:
        return QCoreApplication::translate("tovrika::ClipboardHistory", "Image %1×%2")
            .arg(entry.imageSize.width())
            .arg(entry.imageSize.height());
    case RichEntry::Kind::file:
        return QFileInfo(entry.filePath).fileName();
    }
    return {};
}

QString rowSymbol(const RichEntry& entry) {
    if (entry.kind != RichEntry::Kind::text) return {};
    return looksLikeURL(entry.text) ? "globe" : "doc.text";
}

QString previewText(const QString& text) {
    return shortened(text, maxPreviewText);
}

Preview textPreview(int fittingHeight) {
    Preview p;
    const int height = std::min(fittingHeight + 16, 360);
    p.size = QSize(420, height);
    p.content = QRect(10, 8, 400, height - 16);
    return p;
}

Preview imagePreview(QSize pixels) {
    const int w = pixels.width(), h = pixels.height();
    Preview p;
    p.scale = std::min({1.0, 408.0 / std::max(w, 1), 348.0 / std::max(h, 1)});
    const QSize box(std::max(60, int(std::lround(w * p.scale))), std::max(40, int(std::lround(h * p.scale))));
    p.content = QRect(QPoint(6, 6), box);
    p.size = box + QSize(12, 12);
    return p;
}

Preview filePreview(QSize pixels) {
    Preview p;
    if (!pixels.isValid()) {
        p.size = QSize(420, 84);
        p.content = QRect(10, 12, 48, 48); // above the path line
        return p;
    }
    const int w = pixels.width(), h = pixels.height();
    p.scale = std::min({1.0, 408.0 / std::max(w, 1), 324.0 / std::max(h, 1)});
    const QSize box(std::max(120, int(std::lround(w * p.scale))),
                    std::max(80, int(std::lround(h * p.scale))));
    p.content = QRect(QPoint(6, 10), box); // the path line runs below
    p.size = QSize(box.width() + 12, box.height() + 36);
    return p;
}

QRect previewFrame(const QRect& popup, const QRect& row, QSize size, const QList<QRect>& screens) {
    int y = row.y() + row.height() / 2 - size.height() / 2;
    if (const QRect* screen = screenFor(popup.topLeft(), screens))
        y = std::max(screen->y() + 8, std::min(screen->y() + screen->height() - size.height() - 8, y));
    return QRect(QPoint(popup.x() - size.width() - 8, y), size);
}

} // namespace tovrika::clipboard_layout
