#pragma once
// One window (or application) as a card: icon and title on top, close and minimize buttons at the
// top right, the window image below. A plain card for the preview panel, a boxed one for the composer.
// Cards can be dragged out carrying a string and take such a string dropped onto them.
#include <QIcon>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QToolButton;

namespace tovrika {

namespace platform {
class Defaults;
}

class ThumbnailCard : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* cardPasteboardType = "com.kolbar.tovrika.composer-card";
    static constexpr double dragThreshold = 4;

    // The boxed card's background follows the dark setting in `defaults` (none: light).
    explicit ThumbnailCard(const platform::Defaults* defaults, QWidget* parent = nullptr);

    std::function<void()> onClick;
    std::function<void()> onClose;
    std::function<void()> onMinimize;
    std::optional<QString> dragPayload;
    std::function<void(const QString&)> onDrop;
    std::function<void(bool)> onDragStateChanged;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QIcon appIcon;
    void setIcon(const QIcon& icon);
    // Shows the window image, scaled down proportionally (never up).
    void setImage(const QImage& image);
    // Shows the icon at 48 x 48 instead of a window image.
    void setPlaceholder(const QIcon& icon);
    bool placeholder() const { return placeholder_; }
    QImage image() const { return image_; }
    bool hovering() const { return hovering_; }
    void setHovering(bool hovering);
    bool boxed() const { return boxed_; }
    void setBoxed(bool boxed);
    void setAcceptsCards(bool accepts) { setAcceptDrops(accepts); }
    void applyBackground();

    QToolButton* closeButton() const { return closeButton_; }
    QToolButton* minimizeButton() const { return minimizeButton_; }
    QLabel* titleLabel() const { return titleLabel_; }
    // The title as shown: cut at the end of its second line.
    QString shownTitle() const;
    QRect thumbRect() const;
    QColor backgroundColor() const { return background_; }
    int borderWidth() const { return borderWidth_; }

    // The payload a drop with this data would deliver: nothing without one, or for its own.
    std::optional<QString> incomingPayload(const QMimeData* data) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void layoutViews();
    void startDrag();

    const platform::Defaults* defaults_;
    QString title_;
    QImage image_;
    QIcon placeholderIcon_;
    QLabel* iconView_;
    QLabel* titleLabel_;
    QToolButton* closeButton_;
    QToolButton* minimizeButton_;
    bool hovering_ = false;
    bool placeholder_ = true;
    bool boxed_ = false;
    std::optional<QPointF> mouseDownPoint_;
    bool didDragCard_ = false;
    QColor background_ = Qt::transparent;
    int borderWidth_ = 0;
    QColor borderColor_;
    int cornerRadius_ = 8;
};

} // namespace tovrika
