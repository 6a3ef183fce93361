#include "platform/linux/TrayStatusBar.h"
#include "platform/Log.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QStyleHints>

namespace tovrika::platform::linux_backend {
namespace {

// A tray shows only icons, so a title is drawn into one.
QIcon iconFor(const StatusItemLook& look) {
    if (!look.image.isNull()) return QIcon(QPixmap::fromImage(look.image));
    QImage img(44, 44, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QFont font = look.titleMonospaced ? QFont("monospace") : QFont();
    font.setPixelSize(look.titleFontSize * 2);
    font.setBold(look.titleBold);
    p.setFont(font);
    p.setPen(look.titleColor.isValid() ? look.titleColor : QColor(Qt::white));
    p.drawText(img.rect(), Qt::AlignCenter, look.title);
    p.end();
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

TrayStatusItem::TrayStatusItem(bool trayAvailable) {
    if (!trayAvailable) return;
    icon_ = new QSystemTrayIcon(this);
    QObject::connect(icon_, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (!handler_) return;
                         switch (reason) {
                         case QSystemTrayIcon::Trigger:
                             handler_(MouseButton::left, 1);
                             break;
                         case QSystemTrayIcon::DoubleClick:
                             handler_(MouseButton::left, 2);
                             break;
                         case QSystemTrayIcon::Context:
                             handler_(MouseButton::right, 1);
                             break;
                         default:
                             break;
                         }
                     });
    icon_->show();
}

void TrayStatusItem::setLook(const StatusItemLook& look) {
    look_ = look;
    if (!icon_) return;
    icon_->setIcon(iconFor(look));
    icon_->setToolTip(look.toolTip);
}

void TrayStatusItem::popUpMenu(QObject* menu) {
    auto* m = qobject_cast<QMenu*>(menu);
    if (!m || !icon_) return;
    const QRect at = icon_->geometry();
    m->exec(at.isValid() ? at.bottomLeft() : QCursor::pos());
}

TrayStatusBar::TrayStatusBar(std::function<bool()> trayAvailable)
    : trayAvailable_(std::move(trayAvailable)) {}

std::shared_ptr<StatusItem> TrayStatusBar::addItem() {
    const bool available = trayAvailable_();
    if (!available && !reportedMissingTray_) {
        reportedMissingTray_ = true;
        const QString where = qEnvironmentVariableIsEmpty("DISPLAY")
                                  ? "the " + QGuiApplication::platformName() + " platform"
                                  : "display " + qEnvironmentVariable("DISPLAY");
        log("Tovrika: no system tray host on " + where +
            " — the status item is not shown; start a tray host and restart Tovrika");
    }
    return std::make_shared<TrayStatusItem>(available);
}

double TrayStatusBar::doubleClickInterval() const {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

} // namespace tovrika::platform::linux_backend
