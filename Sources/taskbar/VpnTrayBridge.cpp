#include "taskbar/VpnTrayBridge.h"
#include "app/Settings.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tovrika {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DirazireZadidurTray", text); // the translations' context
}

// Typed reads with the message's defaults: a value of another type counts as missing.
bool boolOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(key);
    return v.typeId() == QMetaType::Bool && v.toBool();
}
qint64 intOf(const QVariantMap& m, const char* key, qint64 fallback) {
    const QVariant v = m.value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    default:
        return fallback;
    }
}
QString textOf(const QVariantMap& m, const char* key, const QString& fallback = {}) {
    const QVariant v = m.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

constexpr double kImageScale = 2; // drawn at twice the point size for sharp edges

} // namespace

VpnTrayBridge::~VpnTrayBridge() {
    if (notifications_ && stateObserver_) notifications_->removeObserver(stateObserver_);
    if (workspaceObserver_) workspace_.removeObserver(workspaceObserver_);
    if (retryTimer_) scheduler_.cancel(*retryTimer_);
}

void VpnTrayBridge::start() {
    if (started) return;
    started = true;
    stateObserver_ = notifications_->addSenderObserver(
        stateName,
        [this](const QString&, const QVariantMap& info, const QString& sender) { onState(info, sender); });
    workspaceObserver_ =
        workspace_.addObserver([this](platform::Workspace::Event e, const platform::RunningApplication& app) {
            if (app.bundleIdentifier != bundleIdentifier) return;
            if (e == platform::Workspace::Event::terminated) {
                stopRetries();
                reset();
            } else if (e == platform::Workspace::Event::launched) {
                auto& s = scheduler_;
                for (double delay : {0.5, 2.0, 5.0})
                    s.after(delay, queryLater());
                startRetries();
            }
        });
    postQuery();
    startRetries();
}

std::function<void()> VpnTrayBridge::queryLater() {
    return [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) postQuery();
    };
}

void VpnTrayBridge::postQuery() {
    notifications_->post(queryName);
}

void VpnTrayBridge::stopRetries() {
    if (retryTimer_) scheduler_.cancel(*retryTimer_);
    retryTimer_.reset();
}

void VpnTrayBridge::startRetries() {
    stopRetries();
    // Asking again helps only while the client runs and has not answered; its launch starts
    // the retries anew.
    if (hasState || !clientRunning()) return;
    auto& s = scheduler_;
    retriesLeft_ = 20;
    retryTimer_ = s.repeating(3.0, [this] {
        --retriesLeft_;
        if (retriesLeft_ > 0 && !hasState && clientRunning()) {
            postQuery();
            return;
        }
        stopRetries();
    });
}

bool VpnTrayBridge::clientRunning() const {
    for (const auto& a : workspace_.runningApplications())
        if (a.bundleIdentifier == bundleIdentifier && !a.terminated) return true;
    return false;
}

void VpnTrayBridge::onState(const QVariantMap& info, const QString& sender) {
    // Any process of the session can post on the bus; only the client's own word counts.
    const QString owner = notifications_->nameOwner(bundleIdentifier);
    if (owner.isEmpty() || sender != owner) {
        platform::log(QStringLiteral("Tovrika: VPN tray state from %1 ignored, the client is %2")
                          .arg(sender.isEmpty() ? QStringLiteral("?") : sender,
                               owner.isEmpty() ? QStringLiteral("not on the bus") : owner));
        return;
    }
    if (boolOf(info, "gone")) {
        reset();
        return;
    }
    enabled = boolOf(info, "enabled");
    accounts = intOf(info, "accounts", 1);
    vpnStatus = textOf(info, "vpnStatus", QStringLiteral("disconnected"));
    slots.clear();
    const QVariant list = info.value("slots");
    if (list.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : list.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap m = entry.toMap();
            Slot s;
            s.clientId = textOf(m, "clientId");
            if (s.clientId.isEmpty()) continue;
            s.n = intOf(m, "n", 1);
            s.label = textOf(m, "label");
            s.vpnOwner = boolOf(m, "vpnOwner");
            s.fsRunning = boolOf(m, "fsRunning");
            s.fsRemote = boolOf(m, "fsRemote");
            s.syncEnabled = boolOf(m, "syncEnabled");
            slots.append(s);
        }
    }
    hasState = true;
    stopRetries(); // answered
    postChanged();
}

void VpnTrayBridge::reset() {
    if (!hasState && slots.isEmpty()) return;
    slots.clear();
    enabled = false;
    hasState = false;
    vpnStatus = QStringLiteral("disconnected");
    postChanged();
}

void VpnTrayBridge::postChanged() {
    center_.post(changed);
}

QString VpnTrayBridge::appURL() const {
    return platform::Paths::installedDesktopEntry(QString::fromLatin1(bundleIdentifier) +
                                                  QStringLiteral(".desktop"));
}

bool VpnTrayBridge::shouldShow() const {
    return settings_.flag(Settings::Key::dirazireZadidurTrayEnabled) && !appURL().isEmpty();
}

void VpnTrayBridge::launchApp() {
    const QString url = appURL();
    if (url.isEmpty()) return;
    workspace_.openApplication(url);
    scheduler_.async(queryLater());
}

void VpnTrayBridge::send(const QString& action, const QString& clientId, const QString& target) {
    if (!clientRunning()) {
        launchApp();
        return;
    }
    const QString owner = notifications_->nameOwner(bundleIdentifier);
    if (owner.isEmpty()) return; // running but not on the bus yet: nobody to trust with the command
    notifications_->postTo(owner, commandName,
                           {{"action", action}, {"clientId", clientId}, {"target", target}});
}

// ---------------------------------------------------------------- icons and texts

QColor VpnTrayBridge::onGreen() {
    static const QColor c = QColor::fromRgbF(0.125f, 0.471f, 0.251f, 1.0f);
    return c;
}
QColor VpnTrayBridge::fsOffColor() {
    return QColor::fromRgbF(0.118f, 0.53f, 0.9f, 1.0f);
}

QColor VpnTrayBridge::vpnColor(const QString& status, bool owner) const {
    if (!owner) return QColor(142, 142, 147); // system grey
    if (status == "connected") return onGreen();
    if (status == "connecting") return QColor(255, 149, 0); // system orange
    if (status == "error") return QColor(255, 59, 48);      // system red
    return fsOffColor();
}

std::optional<QString> VpnTrayBridge::numberBadge(const Slot& slot) const {
    if (accounts >= 2) return QString::number(slot.n);
    return std::nullopt;
}

namespace {

// Paints in the image's point coordinates with y upward.
QPainter* beginUpward(QImage& image, QPainter& p) {
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The painter already works in points of an image with a device pixel ratio.
    p.translate(0, 22);
    p.scale(1, -1);
    return &p;
}

void drawShield(QPainter& p, const QRectF& r) {
    const double u = r.width() / 24;
    auto at = [&](double x, double y) { return QPointF(r.left() + x * u, r.top() + y * u); };
    QPainterPath path(at(12, 23));
    path.lineTo(at(3, 19));
    path.lineTo(at(3, 13));
    path.cubicTo(at(3, 7.45), at(6.84, 2.26), at(12, 1));
    path.cubicTo(at(17.16, 2.26), at(21, 7.45), at(21, 13));
    path.lineTo(at(21, 19));
    path.lineTo(at(12, 23));
    path.closeSubpath();
    p.fillPath(path, Qt::white);
}

void drawCloud(QPainter& p, const QRectF& r) {
    const double u = r.width() / 24;
    auto at = [&](double x, double y) { return QPointF(r.left() + x * u, r.top() + y * u); };
    QPainterPath path(at(19.35, 13.96));
    path.cubicTo(at(18.67, 17.41), at(15.64, 20), at(12, 20));
    path.cubicTo(at(9.11, 20), at(6.6, 18.36), at(5.35, 15.96));
    path.cubicTo(at(2.34, 15.64), at(0, 13.09), at(0, 10));
    path.cubicTo(at(0, 6.69), at(2.69, 4), at(6, 4));
    path.lineTo(at(19, 4));
    path.cubicTo(at(21.76, 4), at(24, 6.24), at(24, 9));
    path.cubicTo(at(24, 11.64), at(21.95, 13.78), at(19.35, 13.96));
    path.closeSubpath();
    p.fillPath(path, Qt::white);
}

QImage blankIcon() {
    QImage image(int(22 * kImageScale), int(22 * kImageScale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(kImageScale);
    return image;
}

const QRectF kDisc(1, 1, 20, 20);
const QRectF kGlyph(5.2, 5.2, 11.6, 11.6);

} // namespace

QImage VpnTrayBridge::badgedIcon(const QColor& color, const std::optional<QString>& badge, bool cloud) {
    QImage image = blankIcon();
    QPainter p;
    beginUpward(image, p);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(kDisc);
    cloud ? drawCloud(p, kGlyph) : drawShield(p, kGlyph);
    if (badge) {
        QFont font;
        font.setPointSizeF(8);
        font.setBold(true);
        const QFontMetricsF fm(font);
        const double w = fm.horizontalAdvance(*badge), h = fm.height();
        const QRectF oval(21 - w - 4, 1, w + 4, h + 1);
        p.setBrush(QColor(0, 0, 0, 191));
        p.drawEllipse(oval);
        // Text is drawn upright: undo the flip around the oval.
        p.save();
        p.translate(0, oval.center().y() * 2);
        p.scale(1, -1);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(oval, Qt::AlignCenter, *badge);
        p.restore();
    }
    p.end();
    return image;
}

QImage VpnTrayBridge::shieldIcon(const Slot& slot) const {
    return badgedIcon(vpnColor(vpnStatus, slot.vpnOwner), numberBadge(slot), false);
}

QImage VpnTrayBridge::cloudIcon(const Slot& slot) const {
    return badgedIcon(slot.fsRunning ? fsOnColor() : fsOffColor(), numberBadge(slot), true);
}

QImage VpnTrayBridge::offlineIcon() {
    return badgedIcon(QColor(0, 0, 0, 66), std::nullopt, false); // the tertiary label grey
}

QString VpnTrayBridge::title(const Slot& slot) const {
    if (!slot.label.isEmpty()) return slot.label;
    if (accounts < 2) return QString::fromLatin1(clientName);
    return tr("Account %1").arg(slot.n);
}

QString VpnTrayBridge::vpnTooltip(const Slot& slot) const {
    QString state;
    if (!slot.vpnOwner)
        state = tr("VPN is on under another account");
    else if (vpnStatus == "connected")
        state = tr("VPN connected");
    else if (vpnStatus == "connecting")
        state = tr("VPN connecting…");
    else if (vpnStatus == "error")
        state = tr("VPN error");
    else
        state = tr("VPN off");
    return title(slot) + QStringLiteral(" — ") + state;
}

QString VpnTrayBridge::cloudTooltip(const Slot& slot) const {
    QString state;
    if (slot.fsRunning && slot.fsRemote)
        state = tr("My folder: shared over the internet");
    else if (slot.fsRunning)
        state = tr("My folder: shared on the local network");
    else
        state = tr("My folder: sharing off");
    return title(slot) + QStringLiteral(" — ") + state;
}

} // namespace tovrika
