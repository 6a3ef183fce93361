#pragma once
// The start menu's colours and the start button's pictures.
#include <QColor>
#include <QImage>

namespace tovrika::startmenu {

// The azure of the start button and of the menu's folder rows, and the teal of its home-folder
// rows, each in the light or the dark appearance.
QColor startAzure();
QColor startFolderTeal();
// The built-in start picture: a two-by-two grid of rounded tiles, `side` points square.
QImage startIcon(double side = 24);
// The brand mark of the suite, 24 points square.
QImage brandStartIcon();
// The start button's picture for the "startIconStyle" setting ("apple", "tk", "cloud",
// "custom"); the built-in picture whenever the chosen one is not available.
QImage currentStartIcon();

} // namespace tovrika::startmenu
