#include "windows/ThumbnailCard.h"
#include "app/SystemTheme.h"
#include "platform/SymbolImages.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>

namespace tovrika {

namespace {
QToolButton* titleButton(QWidget* parent, const QString& symbol, const QString& tooltip) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFixedSize(18, 18);
    b->setIconSize(QSize(9, 9));
    b->setIcon(QIcon(platform::SymbolImages::path(symbol)));
    b->setToolTip(tooltip);
    b->setCursor(Qt::ArrowCursor);
    return b;
}
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}
QColor blend(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

ThumbnailCard::ThumbnailCard(const platform::Defaults* defaults, QWidget* parent)
    : QWidget(parent), defaults_(defaults) {
    iconView_ = new QLabel(this);
    iconView_->setFixedSize(16, 16);
    titleLabel_ = new QLabel(this);
    QFont f = titleLabel_->font();
    f.setPixelSize(12); // card sizes are in logical pixels, so the title is sized in pixels too
    titleLabel_->setFont(f);
    titleLabel_->setWordWrap(true);
    titleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    closeButton_ = titleButton(this, "xmark", tr("Close window"));
    minimizeButton_ = titleButton(this, "minus", tr("Minimize to the taskbar"));
    minimizeButton_->hide();
    connect(closeButton_, &QToolButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    connect(minimizeButton_, &QToolButton::clicked, this, [this] {
        if (onMinimize) onMinimize();
    });
    setMouseTracking(true);
    setBoxed(false);
}

void ThumbnailCard::setTitle(const QString& title) {
    title_ = title;
    setToolTip(title);
    layoutViews();
}

void ThumbnailCard::setIcon(const QIcon& icon) {
    appIcon = icon;
    iconView_->setPixmap(icon.pixmap(16, 16));
}

void ThumbnailCard::setImage(const QImage& image) {
    image_ = image;
    placeholder_ = false;
    update();
}

void ThumbnailCard::setPlaceholder(const QIcon& icon) {
    placeholder_ = true;
    placeholderIcon_ = icon;
    image_ = QImage();
    update();
}

void ThumbnailCard::setHovering(bool hovering) {
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    if (cornerRadius_ == 0) cornerRadius_ = 8;
    applyBackground();
}

void ThumbnailCard::setBoxed(bool boxed) {
    boxed_ = boxed;
    cornerRadius_ = boxed ? 10 : 8;
    borderWidth_ = boxed ? 1 : 0;
    borderColor_ = palette().color(QPalette::Mid);
    if (boxed) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 115));
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 2);
        setGraphicsEffect(shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
    applyBackground();
}

void ThumbnailCard::applyBackground() {
    const QColor label = palette().color(QPalette::WindowText);
    if (!boxed_) {
        background_ = hovering_ ? withAlpha(label, 0.16) : QColor(Qt::transparent);
    } else {
        const QColor base = SystemTheme::isDark(defaults_)
                                ? withAlpha(palette().color(QPalette::Window), 0.94)
                                : QColor::fromRgbF(0.96, 0.96, 0.96, 0.94);
        background_ = hovering_ ? blend(base, label, 0.18) : base;
    }
    update();
}

QString ThumbnailCard::shownTitle() const {
    const int width = titleLabel_->width();
    if (width <= 0 || title_.isEmpty()) return title_;
    QTextLayout layout(title_, titleLabel_->font());
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (i == 1 && line.textStart() + line.textLength() < title_.size()) {
            const QString rest = title_.mid(line.textStart());
            lines << QFontMetrics(titleLabel_->font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << title_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join('\n');
}

QRect ThumbnailCard::thumbRect() const {
    const int top =
        std::max(titleLabel_->geometry().bottom() + 1 + 5, iconView_->geometry().bottom() + 1 + 5);
    return QRect(QPoint(6, top), QPoint(width() - 6 - 1, height() - 6 - 1));
}

void ThumbnailCard::layoutViews() {
    iconView_->move(6, 6);
    closeButton_->move(width() - 5 - 18, 6 + 8 - 9);
    minimizeButton_->move(closeButton_->x() - 2 - 18, closeButton_->y());
    const int right = (minimizeButton_->isVisible() ? minimizeButton_->x() : closeButton_->x()) - 4;
    const int left = 6 + 16 + 5;
    titleLabel_->setGeometry(left, 5, std::max(0, right - left), titleLabel_->height());
    titleLabel_->setText(shownTitle());
    const int lines = titleLabel_->text().count('\n') + 1;
    titleLabel_->resize(titleLabel_->width(), QFontMetrics(titleLabel_->font()).lineSpacing() * lines);
    update();
}

void ThumbnailCard::resizeEvent(QResizeEvent*) {
    layoutViews();
}

void ThumbnailCard::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) {
        borderColor_ = palette().color(QPalette::Mid);
        applyBackground();
    }
}

void ThumbnailCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (background_.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(background_);
        p.drawRoundedRect(r, cornerRadius_, cornerRadius_);
    }
    if (borderWidth_ > 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(borderColor_, borderWidth_));
        p.drawRoundedRect(r, cornerRadius_, cornerRadius_);
    }
    const QRect box = thumbRect();
    if (placeholder_) {
        if (!placeholderIcon_.isNull()) {
            const QRect icon(box.center() - QPoint(24, 24), QSize(48, 48));
            placeholderIcon_.paint(&p, icon);
        }
        return;
    }
    if (image_.isNull()) return;
    QSizeF size = image_.size();
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.x() + (box.width() - size.width()) / 2,
                        box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
    QPainterPath clip;
    clip.addRoundedRect(target, 6, 6);
    p.setClipPath(clip);
    p.drawImage(target, image_);
}

void ThumbnailCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    mouseDownPoint_ = e->position();
    didDragCard_ = false;
}

void ThumbnailCard::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || didDragCard_) return QWidget::mouseMoveEvent(e);
    if (!mouseDownPoint_) {
        mouseDownPoint_ = e->position();
        return;
    }
    if (!dragPayload) return QWidget::mouseMoveEvent(e);
    const QPointF d = e->position() - *mouseDownPoint_;
    if (std::hypot(d.x(), d.y()) <= dragThreshold) return;
    startDrag();
}

void ThumbnailCard::startDrag() {
    didDragCard_ = true;
    auto* data = new QMimeData;
    data->setData(cardPasteboardType, dragPayload->toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    if (onDragStateChanged) onDragStateChanged(true);
    drag->exec(Qt::MoveAction);
    if (onDragStateChanged) onDragStateChanged(false);
}

void ThumbnailCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    const bool click = !didDragCard_ && mouseDownPoint_.has_value();
    mouseDownPoint_.reset();
    if (click && onClick) onClick();
}

std::optional<QString> ThumbnailCard::incomingPayload(const QMimeData* data) const {
    if (!data || !data->hasFormat(cardPasteboardType)) return std::nullopt;
    const QString payload = QString::fromUtf8(data->data(cardPasteboardType));
    if (dragPayload && payload == *dragPayload) return std::nullopt; // a card ignores itself
    return payload;
}

void ThumbnailCard::dragEnterEvent(QDragEnterEvent* e) {
    if (!incomingPayload(e->mimeData())) {
        e->ignore();
        return;
    }
    borderWidth_ = 2;
    borderColor_ = palette().color(QPalette::Highlight);
    update();
    e->acceptProposedAction();
}

void ThumbnailCard::dragLeaveEvent(QDragLeaveEvent*) {
    // A boxed card goes back to its own border.
    borderWidth_ = boxed_ ? 1 : 0;
    borderColor_ = palette().color(QPalette::Mid);
    update();
}

void ThumbnailCard::dropEvent(QDropEvent* e) {
    borderWidth_ = boxed_ ? 1 : 0;
    borderColor_ = palette().color(QPalette::Mid);
    update();
    auto payload = incomingPayload(e->mimeData());
    if (!payload) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    if (onDrop) onDrop(*payload);
}

} // namespace tovrika
