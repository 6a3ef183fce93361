#include "startmenu/view/StartMenuViews.h"
#include "platform/SymbolImages.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <cmath>

namespace tovrika::startmenu {

QImage symbolPicture(const QString& name, double pointSize) {
    const QString path = platform::SymbolImages::path(name);
    if (path.isNull()) return {};
    QSvgRenderer svg(path);
    if (!svg.isValid()) return {};
    QSizeF size = svg.defaultSize();
    if (size.isEmpty()) size = QSizeF(pointSize, pointSize);
    const double scale = pointSize / std::max(size.width(), size.height());
    const QSize px(std::max(1, int(size.width() * scale * 2)), std::max(1, int(size.height() * scale * 2)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    p.end();
    img.setDevicePixelRatio(2);
    return img;
}

QImage columnSymbol(const QString& name, double pointSize) {
    QImage square(50, 50, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    square.setDevicePixelRatio(2);
    const QImage symbol = symbolPicture(name, pointSize);
    if (!symbol.isNull()) {
        const QSizeF s = symbol.deviceIndependentSize();
        QPainter p(&square);
        p.drawImage(QRectF(0, (25 - s.height()) / 2, s.width(), s.height()), symbol);
    }
    return square;
}

// ---------------------------------------------------------------- row button

StartRowButton::StartRowButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
}

QColor StartRowButton::currentBackground() const {
    if (dropHighlight) {
        QColor c = dropColor;
        c.setAlphaF(0.28f);
        return c;
    }
    if (isDown()) return pressColor;
    if (hovering) return hoverColor;
    return baseBackgroundColor.value_or(QColor(Qt::transparent));
}

void StartRowButton::setHovering(bool on) {
    if (hovering == on) return;
    hovering = on;
    update();
}

void StartRowButton::enterEvent(QEnterEvent* e) {
    QPushButton::enterEvent(e);
    if (managesOwnHover) setHovering(true);
}

void StartRowButton::leaveEvent(QEvent* e) {
    QPushButton::leaveEvent(e);
    if (managesOwnHover) setHovering(false);
}

void StartRowButton::setDropHighlight(bool on) {
    if (dropHighlight == on) return;
    dropHighlight = on;
    update();
}

void StartRowButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        press_ = Press::pressed;
        pressAt_ = e->globalPosition();
    }
    QPushButton::mousePressEvent(e);
}

void StartRowButton::mouseMoveEvent(QMouseEvent* e) {
    const bool held = e->buttons() & Qt::LeftButton;
    if (held && press_ == Press::cancelled) return;
    if (held && press_ == Press::pressed && onDrag) {
        const QPointF d = e->globalPosition() - pressAt_;
        if (std::abs(d.x()) > dragThreshold || std::abs(d.y()) > dragThreshold) {
            press_ = Press::dragging;
            dimmed_ = true;
            setDown(false); // the release must not click
            update();
        }
    }
    if (held && press_ == Press::dragging) {
        onDrag(this, e->globalPosition());
        return;
    }
    QPushButton::mouseMoveEvent(e);
}

void StartRowButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QPushButton::mouseReleaseEvent(e);
        return;
    }
    const Press was = press_;
    press_ = Press::none;
    if (was == Press::dragging || was == Press::cancelled) {
        dimmed_ = false;
        setDown(false);
        update();
        QPushButton::mouseReleaseEvent(e); // clears the pressed state; not down, so no click
        if (was == Press::dragging && onDragEnd) onDragEnd(this, e->globalPosition());
        return;
    }
    QPushButton::mouseReleaseEvent(e);
}

void StartRowButton::cancelDrag() {
    if (press_ != Press::dragging) return;
    press_ = Press::cancelled;
    dimmed_ = false;
    update();
}

QPixmap StartRowButton::undimmedPicture() {
    const bool was = dimmed_;
    dimmed_ = false;
    QPixmap picture = grab();
    dimmed_ = was;
    return picture;
}

void StartRowButton::contextMenuEvent(QContextMenuEvent* e) {
    if (!menuProvider) {
        e->ignore();
        return;
    }
    QMenu* menu = menuProvider();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

namespace {
// The label starts after the picture's column and keeps this much room on its right.
constexpr int labelX = 6 + 25 + 5;
constexpr int labelRightMargin = 6;
} // namespace

int StartRowButton::wholeLabelWidth() const {
    return labelX + fontMetrics().horizontalAdvance(text()) + labelRightMargin +
           property("trailingReserve").toInt();
}

void StartRowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (dimmed_) p.setOpacity(0.7);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(currentBackground());
    p.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);

    // Icons arrive on first paint, so only the rows that are ever seen pay for theirs.
    if (!iconLoaded_ && iconLoader) {
        iconLoaded_ = true;
        loadedIcon = iconLoader();
    }
    QImage picture = symbolImage;
    if (!picture.isNull() && tint.isValid()) {
        picture = picture.copy();
        QPainter t(&picture);
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(picture.rect(), tint);
    }
    if (iconOnly) {
        if (!picture.isNull()) {
            const QSizeF s = picture.deviceIndependentSize();
            p.drawImage(QRectF((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()),
                        picture);
        } else if (!loadedIcon.isNull()) {
            loadedIcon.paint(&p, QRect((width() - 16) / 2, (height() - 16) / 2, 16, 16));
        }
        return;
    }
    const int x = 6;
    const int side = 25;
    const int top = (height() - side) / 2;
    if (!picture.isNull()) {
        const QSizeF s = picture.deviceIndependentSize();
        p.drawImage(QRectF(x, top + (side - s.height()) / 2, s.width(), s.height()), picture);
    } else if (!loadedIcon.isNull()) {
        loadedIcon.paint(&p, QRect(x, top + 2, 22, 22));
    }
    const int reserved = property("trailingReserve").toInt();
    const QRect textRect(labelX, 0, std::max(0, width() - labelX - labelRightMargin - reserved), height());
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText)
                         : palette().color(QPalette::PlaceholderText));
    p.setFont(font());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

// ---------------------------------------------------------------- window

StartMenuWindow::StartMenuWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
    setProperty("barPopup", true); // the bar's tooltips keep off it
    setMouseTracking(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setMinimumSize(1, 1); // an empty flyout is 12 points high
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setAttribute(Qt::WA_TranslucentBackground);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->viewport()->setMouseTracking(true);
    scroll_->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 1px 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(127,127,127,140); border-radius: 3px; min-height: "
        "24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page "
        "{ background: none; height: 0; }");
    listWidget_ = new QWidget;
    listWidget_->setAutoFillBackground(false);
    listWidget_->setMouseTracking(true);
    list_ = new QVBoxLayout(listWidget_);
    list_->setContentsMargins(8, 6, 8, 6);
    list_->setSpacing(0);
    list_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(listWidget_);
    outer->addWidget(scroll_);
    // Scrolling moves the rows under a resting pointer: no row keeps a highlight it no longer has.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { clearHover(); });
}

double StartMenuWindow::contentHeight() const {
    list_->activate();
    return listWidget_->sizeHint().height();
}

void StartMenuWindow::hoverAt(const QPoint& globalQt) {
    for (const auto& row : rows) {
        if (!row) continue;
        const bool inside = row->isVisible() && row->rect().contains(row->mapFromGlobal(globalQt));
        row->setHovering(inside);
    }
}

StartRowButton* StartMenuWindow::hoveredRow() const {
    for (const auto& row : rows)
        if (row && row->hovering) return row;
    return nullptr;
}

void StartMenuWindow::clearHover() {
    for (const auto& row : rows)
        if (row) row->setHovering(false);
}

void StartMenuWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.96f);
    p.fillPath(path, fill);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.18f);
    p.setPen(QPen(edge, 1));
    p.drawPath(path);
}

} // namespace tovrika::startmenu
