#include "clipboard/ClipboardPopups.h"
#include "app/MenuText.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardLayout.h"
#include "platform/EventTaps.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/SymbolImages.h"
#include "platform/Workspace.h"
#include "ui/RoundedShape.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

namespace tovrika {

namespace layout = clipboard_layout;

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("tovrika::ClipboardHistory", text);
}

QList<QRect> screenRects() {
    QList<QRect> rects;
    if (QScreen* primary = QGuiApplication::primaryScreen()) rects.append(primary->geometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen()) rects.append(s->geometry());
    return rects;
}

// A borderless, rounded, translucent panel that never takes focus.
class PopupPanel : public QWidget {
public:
    explicit PopupPanel(double backgroundAlpha)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
          alpha_(backgroundAlpha) {
        setProperty("barPopup", true); // the bar's tooltips keep off it
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        keepRoundedShape(this, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        QColor fill = palette().color(QPalette::Window);
        p.fillPath(path, fill);
        fill.setAlphaF(alpha_);
        p.fillPath(path, fill);
        p.setPen(QColor(0, 0, 0, 60));
        p.drawPath(path);
    }

private:
    double alpha_;
};

QPixmap rowIcon(const RichEntry& entry, ClipboardHistory& history) {
    const QSize size(18, 18);
    switch (entry.kind) {
    case RichEntry::Kind::text: {
        QPixmap pm = QIcon(platform::SymbolImages::path(layout::rowSymbol(entry))).pixmap(size);
        // Tint the outline in the secondary text colour.
        QPainter p(&pm);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pm.rect(), QApplication::palette().color(QPalette::PlaceholderText));
        return pm;
    }
    case RichEntry::Kind::image: {
        const QImage image = history.image(entry);
        return QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    case RichEntry::Kind::file: {
        const QIcon icon = QFileIconProvider().icon(QFileInfo(entry.filePath));
        // Without an icon theme the provider may have nothing to draw.
        if (!icon.pixmap(size).isNull()) return icon.pixmap(size);
        return QIcon(platform::SymbolImages::path("folder.fill")).pixmap(size);
    }
    }
    return {};
}

class Row : public QWidget {
public:
    Row(const RichEntry& entry, ClipboardHistory& history, ClipboardTrayPopup& popup, QWidget* parent)
        : QWidget(parent), entry_(entry), popup_(popup) {
        setAttribute(Qt::WA_Hover);
        auto* lay = new QHBoxLayout(this);
        lay->setContentsMargins(6, 0, 6, 0);
        lay->setSpacing(7);
        auto* icon = new QLabel(this);
        icon->setFixedSize(18, 18);
        icon->setPixmap(rowIcon(entry, history));
        icon->setAlignment(Qt::AlignCenter);
        auto* label = new QLabel(this);
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        const QString text = layout::rowLabel(entry);
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 324 - 12 - 18 - 7));
        lay->addWidget(icon);
        lay->addWidget(label, 1);
    }
    const RichEntry& entry() const { return entry_; }
    bool hovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        update();
        popup_.showPreview(entry_, QRect(mapToGlobal(QPoint(0, 0)), size()));
    }
    void leaveEvent(QEvent*) override {
        // The preview stays until another row is hovered or the popup closes.
        hovered_ = false;
        update();
    }
    void mousePressEvent(QMouseEvent*) override {
        const RichEntry entry = entry_;
        popup_.rowClicked(entry);
    }
    void paintEvent(QPaintEvent*) override {
        if (!hovered_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.12);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, c);
    }

private:
    RichEntry entry_;
    ClipboardTrayPopup& popup_;
    bool hovered_ = false;
};

// Closes the popup on a click in any of the program's other windows.
class LocalClickFilter : public QObject {
public:
    LocalClickFilter(ClipboardTrayPopup& popup, platform::Scheduler& scheduler)
        : popup_(popup), scheduler_(scheduler) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* panel = popup_.panel();
        // The provider's popup outlives the filter, which the dismissal deletes.
        if (widget && panel && widget->window() != panel)
            scheduler_.async([popup = &popup_] { popup->dismiss(); });
        return false;
    }

private:
    ClipboardTrayPopup& popup_;
    platform::Scheduler& scheduler_;
};

// Takes the keyboard and the pointer again once the menu is on screen, and closes the menu when
// another program holds them: a menu without the keyboard would stay open for good, and every menu
// after it would open without the keyboard too. The grab made as the menu opens may come before
// the server has ended a hotkey's grab.
class KeyboardWatch : public QObject {
public:
    explicit KeyboardWatch(QMenu* menu) : QObject(menu), menu_(menu) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || !window || !window->isExposed()) return false;
        window->removeEventFilter(this);
        // Only the X11 server says whether a grab was had.
        if (QGuiApplication::platformName() != "xcb") return false;
        if (!window->setKeyboardGrabEnabled(true) || !window->setMouseGrabEnabled(true))
            QMetaObject::invokeMethod(menu_, &QWidget::close, Qt::QueuedConnection);
        return false;
    }

private:
    QMenu* menu_;
};

// Qt gives an action's shortcut only to the window that holds the menu (its menu bar, a parent
// menu), so a menu that pops up alone never sees the chords it shows. They pick here, as a click.
class ShownShortcuts : public QObject {
public:
    explicit ShownShortcuts(QMenu* menu) : QObject(menu), menu_(menu) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's digits pick as the row's do.
        const QKeySequence pressed(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        for (QAction* action : menu_->actions())
            if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
                menu_->close();
                action->trigger();
                return true;
            }
        return false;
    }

private:
    QMenu* menu_;
};

} // namespace

// ---- The menu at the pointer ----

QMenu* ClipboardMenu::build() {
    auto* menu = new QMenu(tr("Clipboard history"));
    const QStringList& entries = history_.entries();
    if (entries.isEmpty()) {
        menu->addAction(tr("Clipboard is empty"))->setEnabled(false);
        return menu;
    }
    menu->installEventFilter(new ShownShortcuts(menu));
    for (const layout::MenuItem& item : layout::menuItems(entries)) {
        QAction* action = menu->addAction(menuTitle(item.title));
        if (!item.keyEquivalent.isEmpty())
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + item.keyEquivalent.toInt())));
        action->setData(item.text);
        QObject::connect(action, &QAction::triggered, [this, text = item.text] { itemPicked(text); });
    }
    menu->addSeparator();
    QObject::connect(menu->addAction(tr("Clear clipboard history")), &QAction::triggered,
                     [this] { history_.clearHistory(); });
    return menu;
}

void ClipboardMenu::showAtCursor(std::optional<qint64> targetPid) {
    history_.prevApp = targetPid;
    if (!targetPid)
        if (workspace_)
            if (auto front = workspace_->frontmostApplication()) history_.prevApp = front->pid;
    QMenu* menu = build();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
    if (QWindow* window = menu->windowHandle()) window->installEventFilter(new KeyboardWatch(menu));
}

void ClipboardMenu::itemPicked(const QString& text) {
    history_.copyString(text);
    if (edit_) edit_->preparePaste(text);
    const platform::KeyCombination paste =
        edit_ ? edit_->pasteKey()
              : platform::KeyCombination{platform::KeyCode::V, platform::EventFlags::Command};
    const std::optional<qint64> target = history_.prevApp;
    platform::Scheduler& scheduler = scheduler_;
    scheduler.after(0.05, [&scheduler, ws = workspace_, taps = taps_, target, paste] {
        if (target && ws) ws->activate(*target);
        scheduler.after(0.07, [taps, paste] {
            if (!taps) return;
            // A fresh, untagged source: the paste must look like the user's own keystroke.
            const std::shared_ptr<platform::EventSource> source = taps->createSource();
            for (bool down : {true, false}) {
                platform::Event key = platform::Event::keyboard(source.get(), paste.keyCode, down);
                key.setFlags(paste.flags);
                taps->post(key);
            }
        });
    });
}

// ---- The tray popup ----

ClipboardTrayPopup::~ClipboardTrayPopup() {
    dismiss();
}

void ClipboardTrayPopup::show(const QRect& anchor) {
    QList<RichEntry> entries = history_.richEntries();
    if (entries.size() > layout::maxMenuItems) entries.resize(layout::maxMenuItems);
    const QRect frame = layout::popupFrame(anchor, screenRects(), int(entries.size()));
    if (frame.isEmpty()) return;
    auto* panel = new PopupPanel(0.6);
    panel->setObjectName("ClipboardTrayPopup");
    panel->setGeometry(frame);
    for (int i = 0; i < entries.size(); ++i) {
        auto* row = new Row(entries[i], history_, *this, panel);
        row->setGeometry(layout::rowFrame(i));
    }
    if (entries.isEmpty()) {
        auto* label = new QLabel(tr("Clipboard is empty"), panel);
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        label->setForegroundRole(QPalette::PlaceholderText);
        label->setGeometry(12, frame.height() - 12 - 18, 324, 18);
    }
    panel->show();
    panel_ = panel;
    installClickMonitors();
}

void ClipboardTrayPopup::installClickMonitors() {
    if (auto* pointer = pointer_) {
        // dismiss() removes the monitor, so it never outlives the popup.
        pointerMonitor_ = pointer->addMonitor([this](const platform::PointerEvent& e) {
            if (e.type != platform::PointerEvent::Type::down || (e.button != 0 && e.button != 1)) return;
            QWidget* panel = panel_;
            if (panel && !panel->geometry().contains(QCursor::pos())) dismiss();
        });
    }
    localMonitor_ = std::make_unique<LocalClickFilter>(*this, scheduler_);
    qApp->installEventFilter(localMonitor_.get());
}

void ClipboardTrayPopup::dismiss() {
    if (pointerMonitor_)
        if (pointer_) pointer_->removeMonitor(*pointerMonitor_);
    pointerMonitor_.reset();
    localMonitor_.reset();
    if (previewPanel_) previewPanel_->close();
    previewPanel_ = nullptr;
    if (panel_) panel_->close();
    panel_ = nullptr;
}

void ClipboardTrayPopup::rowClicked(const RichEntry& entry) {
    dismiss();
    history_.copyToPasteboard(entry);
}

void ClipboardTrayPopup::showPreview(const RichEntry& entry, const QRect& rowScreen) {
    if (previewPanel_) previewPanel_->close();
    previewPanel_ = nullptr;
    if (!panel_) return;
    auto* preview = new PopupPanel(0.7);
    preview->setObjectName("ClipboardPreview");
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout::Preview geometry;
    switch (entry.kind) {
    case RichEntry::Kind::text: {
        auto* label = new QLabel(layout::previewText(entry.text), preview);
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int fitting = std::min(label->heightForWidth(400), 344);
        geometry = layout::textPreview(fitting);
        label->setGeometry(geometry.content);
        break;
    }
    case RichEntry::Kind::image: {
        const QImage image = history_.image(entry);
        geometry = layout::imagePreview(image.size());
        auto* view = new QLabel(preview);
        view->setAlignment(Qt::AlignCenter);
        view->setPixmap(QPixmap::fromImage(
            image.scaled(geometry.content.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        view->setGeometry(geometry.content);
        break;
    }
    case RichEntry::Kind::file: {
        QImageReader reader(entry.filePath);
        const QImage image = reader.read();
        geometry = layout::filePreview(image.isNull() ? QSize() : image.size());
        auto* view = new QLabel(preview);
        view->setAlignment(Qt::AlignCenter);
        if (image.isNull())
            view->setPixmap(QFileIconProvider().icon(QFileInfo(entry.filePath)).pixmap(48, 48));
        else
            view->setPixmap(QPixmap::fromImage(
                image.scaled(geometry.content.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        view->setGeometry(geometry.content);
        auto* path = new QLabel(preview);
        QFont font = path->font();
        font.setPixelSize(10);
        path->setFont(font);
        path->setForegroundRole(QPalette::PlaceholderText);
        const int width = geometry.size.width() - 16;
        path->setText(path->fontMetrics().elidedText(entry.filePath, Qt::ElideMiddle, width));
        path->setGeometry(8, geometry.size.height() - 4 - 16, width, 16);
        break;
    }
    }
    preview->setGeometry(layout::previewFrame(panel_->geometry(), rowScreen, geometry.size, screenRects()));
    preview->show();
    previewPanel_ = preview;
}

} // namespace tovrika
