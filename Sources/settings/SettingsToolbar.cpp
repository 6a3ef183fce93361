#include "settings/SettingsToolbar.h"
#include "app/AppSettingsHost.h"
#include "platform/SymbolImages.h"
#include "settings/SettingsCheckboxes.h"
#include "settings/SettingsShared.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

namespace tovrika {

namespace {

QImage tinted(const QString& symbol, const QColor& colour) {
    const QString path = platform::SymbolImages::path(symbol);
    QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (path.isEmpty()) return image;
    QPainter p(&image);
    QIcon(path).paint(&p, image.rect());
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), colour);
    return image;
}

} // namespace

const std::vector<SettingsToolbar::Toggle>& SettingsToolbar::spec() {
    static const std::vector<Toggle> spec = {
        {"isolatedAppsModeEnabled", "macwindow.on.rectangle",
         QT_TRANSLATE_NOOP("SettingsWindow", "Isolated apps: activating an app hides all others")},
        {"composerPanelEnabled", "dock.rectangle",
         QT_TRANSLATE_NOOP("SettingsWindow", "Composer panel: recent windows at the bottom edge")},
        {"autoSwitchLayoutEnabled", "keyboard.badge.ellipsis",
         QT_TRANSLATE_NOOP("SettingsWindow", "Auto-switch layout (EN ↔ RU)")},
        {"sleepBlockerEnabled", "laptopcomputer",
         QT_TRANSLATE_NOOP("SettingsWindow", "Keep awake on lid close (Ctrl+Super+S)")},
    };
    return spec;
}

void SettingsToolbar::addTo(QMainWindow* window) {
    auto* bar = new QToolBar;
    bar->setObjectName("TovrikaSettingsToolbar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const Toggle& t : spec()) {
        const QString key = QString::fromLatin1(t.key);
        auto* button = new QToolButton;
        button->setObjectName(key);
        button->setAutoRaise(true);
        button->setToolTip(settings_detail::localized(t.tooltip));
        button->setFixedSize(26, 22);
        button->setIconSize(QSize(22, 18));
        QObject::connect(button, &QToolButton::clicked, this, [this, key] { toggle(key); });
        bar->addWidget(button);
        buttons_.insert(key, button);
    }
    window->addToolBar(Qt::TopToolBarArea, bar);
}

void SettingsToolbar::toggle(const QString& key) {
    if (key.isEmpty()) return;
    const bool value = SettingsCheckboxes::settingValue(settings_, key);
    host_.applySetting(key, !value);
    updateTints();
}

void SettingsToolbar::updateTints() {
    const QPalette palette = QApplication::palette();
    for (const Toggle& t : spec()) {
        const QString key = QString::fromLatin1(t.key);
        QToolButton* button = buttons_.value(key);
        if (!button) continue;
        const bool on = SettingsCheckboxes::settingValue(settings_, key);
        const QColor colour =
            on ? palette.color(QPalette::Highlight) : palette.color(QPalette::PlaceholderText);
        tints_.insert(key, on ? QStringLiteral("accent") : QStringLiteral("secondary"));
        button->setIcon(QIcon(QPixmap::fromImage(tinted(QString::fromLatin1(t.symbol), colour))));
    }
}

} // namespace tovrika
