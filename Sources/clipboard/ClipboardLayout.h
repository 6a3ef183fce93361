#pragma once
// Texts and geometry of the clipboard popups, apart from the widgets so tests can check them.
// Rectangles are in global screen coordinates with y growing downwards.
#include "clipboard/RichEntry.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace tovrika::clipboard_layout {

// The clipboard menu at the pointer.
struct MenuItem {
    QString title;         // "3.  text"
    QString keyEquivalent; // "1".."9", "0", or empty
    QString text;          // the full string that a pick pastes
};
constexpr int maxMenuItems = 20;
QList<MenuItem> menuItems(const QStringList& entries);

// The tray popup.
constexpr int popupWidth = 340;
constexpr int rowHeight = 26;
constexpr int popupInset = 8;
// The popup's frame above the anchor (the tray button), or an empty rect with no screen to show on.
QRect popupFrame(const QRect& anchor, const QList<QRect>& screens, int entryCount);
// Row i's frame inside the popup.
QRect rowFrame(int index);

bool looksLikeURL(const QString& text);
// The row's one-line description and its icon's symbol name (empty for images and files).
QString rowLabel(const RichEntry& entry);
QString rowSymbol(const RichEntry& entry);

// The preview beside the popup.
struct Preview {
    QSize size;       // the panel
    QRect content;    // the image or label inside it
    double scale = 1; // images
};
constexpr int maxPreviewText = 1200;
QString previewText(const QString& text);
// `fittingHeight` is the wrapped label's height at a width of 400.
Preview textPreview(int fittingHeight);
Preview imagePreview(QSize pixels);
// A file that loads as an image previews it; otherwise `pixels` is invalid and the icon shows.
Preview filePreview(QSize pixels);
// Where the preview goes: left of the popup, vertically centred on the hovered row, kept on screen.
QRect previewFrame(const QRect& popup, const QRect& row, QSize size, const QList<QRect>& screens);

} // namespace tovrika::clipboard_layout
