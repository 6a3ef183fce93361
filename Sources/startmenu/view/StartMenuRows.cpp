#include "startmenu/view/StartMenuRows.h"
#include "platform/Applications.h"
#include "startmenu/view/StartMenuDialogs.h"
#include "startmenu/view/StartMenuStage.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>

namespace tovrika::startmenu {
namespace {

QImage letterTile(const QString& name) {
    QImage img(44, 44, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(int(qHash(name) % 360), 150, 200));
    p.drawRoundedRect(QRectF(img.rect()), 10, 10);
    QFont f;
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    return img;
}

} // namespace

QIcon iconForPath(const QString& path, const QString& title, const QString& entryIcon) {
    const QFileInfo fi(path);
    QIcon icon;
    if (fi.suffix() == QLatin1String("desktop")) {
        if (!entryIcon.isEmpty())
            icon = QFileInfo(entryIcon).isAbsolute() ? QIcon(entryIcon) : QIcon::fromTheme(entryIcon);
    } else if (fi.suffix() == QLatin1String("app")) {
        const QFileInfoList pictures =
            QDir(path + "/Contents/Resources").entryInfoList({"*.png", "*.svg"}, QDir::Files, QDir::Name);
        if (!pictures.isEmpty()) icon = QIcon(pictures.first().filePath());
    } else if (fi.isDir()) {
        icon = QIcon::fromTheme("folder");
        if (icon.isNull()) icon = QIcon(QPixmap::fromImage(symbolPicture("folder.fill", 18)));
    } else {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(fi, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    if (icon.isNull()) icon = QIcon(QPixmap::fromImage(letterTile(title)));
    return icon;
}

QFrame* separatorLine(Qt::Orientation o) {
    auto* line = new QFrame;
    line->setObjectName(o == Qt::Horizontal ? "startMenuSeparator" : "startMenuColumnSeparator");
    line->setFrameShape(o == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, labelColor(0.15));
    line->setPalette(pal);
    return line;
}

std::function<QIcon()> StartMenuRowFactory::iconLoader(const QString& path, const QString& title) const {
    // The entry is read when the row is first painted, not while the menu is built.
    const platform::Applications* applications = &stage_.applications();
    return [path, title, applications] {
        QString entryIcon;
        if (path.endsWith(QLatin1String(".desktop")))
            if (auto entry = applications->describe(path, QLocale().name())) entryIcon = entry->icon;
        return iconForPath(path, title, entryIcon);
    };
}

StartRowButton* StartMenuRowFactory::makeRow(const QString& title, bool bold) {
    auto* row = new StartRowButton;
    row->setText(title);
    row->setAccessibleName(title);
    row->setFixedHeight(int(menuRowHeight));
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->dropColor = stage_.bar().accentColor();
    if (bold) {
        QFont f = row->font();
        f.setBold(true);
        row->setFont(f);
    }
    return row;
}

void StartMenuRowFactory::setFlyoutAction(StartRowButton* row, const QString& key,
                                          std::function<void(StartRowButton*)> action) {
    row->flyoutKey = key;
    row->openFlyout = [row, action = std::move(action)] { action(row); };
    QObject::connect(row, &QPushButton::clicked, row, [row] { row->openFlyout(); });
}

StartRowButton* StartMenuRowFactory::makeOpenButton(const QString& path) {
    auto* b = new StartRowButton;
    b->bundlePath = path;
    b->iconOnly = true;
    b->managesOwnHover = true;
    b->cornerRadius = 5;
    b->symbolImage = symbolPicture("arrow.up.forward.app", 12);
    b->tint = labelColor(0.55);
    b->setToolTip(menuText("Open in file manager"));
    QObject::connect(b, &QPushButton::clicked, &stage_, [this, b] { actions_.openClicked(b); });
    return b;
}

StartRowButton* StartMenuRowFactory::makeFavoriteStar(const QString& path) {
    auto* star = new StartRowButton;
    star->bundlePath = path;
    star->iconOnly = true;
    star->managesOwnHover = true;
    star->cornerRadius = 5;
    star->setToolTip(menuText("Add to favorites"));
    star->setFixedSize(24, 24);
    updateStar(star, stage_.store().isFavorite(path));
    QObject::connect(star, &QPushButton::clicked, &stage_, [this, star] { actions_.starClicked(star); });
    return star;
}

void StartMenuRowFactory::updateStar(StartRowButton* star, bool isFav) {
    star->setProperty("favorite", isFav);
    star->symbolImage = symbolPicture(isFav ? "star.fill" : "star", 13);
    star->tint = isFav ? QColor(255, 204, 0, 230) : labelColor(0.4);
    star->update();
}

StartRowButton* StartMenuRowFactory::makeActionRow(const QString& title, const QString& symbol,
                                                   double pointSize, const QColor& tint,
                                                   std::function<void()> action) {
    auto* row = makeRow(title);
    row->symbolImage = columnSymbol(symbol, pointSize);
    row->tint = tint;
    QObject::connect(row, &QPushButton::clicked, &stage_, std::move(action));
    stage_.scene().rows << row;
    return row;
}

} // namespace tovrika::startmenu
