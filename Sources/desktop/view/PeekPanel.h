#pragma once
// The folder peek's panel: a dark rounded floating window with the folder's name over a grid of
// its entries, four to a row, each a flat button with the entry's icon and name. It never takes
// the focus, so the file manager stays active under it.
#include "desktop/PeekPanelView.h"

#include <QCache>
#include <QImage>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tovrika {

namespace platform {
class FolderIcons;
class Scheduler;
} // namespace platform

class PeekItemButton : public QPushButton {
public:
    explicit PeekItemButton(const QString& path, QWidget* parent = nullptr);
    QString path() const { return path_; }
    QLabel* imageView() const { return image_; }
    QLabel* nameLabel() const { return name_; }
    // The name in at most two lines of `width`, the second shortened in the middle.
    static QString twoLineName(const QString& name, const QFont& font, int width);

private:
    QString path_;
    QLabel* image_;
    QLabel* name_;
};

class PeekPanel : public QWidget, public PeekPanelView {
public:
    // Entry path to its 48 × 48 icon, kept by the maker for every panel it makes.
    using IconCache = QCache<QString, QImage>;
    // Icons not yet cached are drawn at the next turn of `scheduler` (none: never).
    PeekPanel(IconCache& iconCache, platform::Scheduler* scheduler, platform::FolderIcons* folderIcons);
    void update(const QString& folderName, const QStringList& entries, Select onSelect) override;
    QSizeF size() const override { return QWidget::size(); }
    void setOrigin(const QPointF& global) override;
    QPointF origin() const override;
    void orderFront() override;
    void orderOut() override { hide(); }
    bool isVisible() const override { return QWidget::isVisible(); }

    QLabel* titleLabel() const { return title_; }
    QList<PeekItemButton*> items() const;
    QLabel* emptyLabel() const { return empty_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PeekItemButton* makeItemView(const QString& path);
    IconCache& iconCache_;
    platform::Scheduler* scheduler_;
    platform::FolderIcons* folderIcons_;
    QLabel* title_;
    QVBoxLayout* grid_;
    QLabel* empty_ = nullptr;
    QString folderName_;
    Select onSelect_;
};

// The panel maker the folder peek is given: widget panels sharing one icon cache.
class WidgetPeekPanels : public PeekPanels {
public:
    WidgetPeekPanels(platform::Scheduler* scheduler, platform::FolderIcons* folderIcons)
        : scheduler_(scheduler), folderIcons_(folderIcons) {}
    std::unique_ptr<PeekPanelView> make() override {
        return std::make_unique<PeekPanel>(iconCache_, scheduler_, folderIcons_);
    }
    PeekPanel::IconCache& iconCache() { return iconCache_; }

private:
    platform::Scheduler* scheduler_;
    platform::FolderIcons* folderIcons_;
    PeekPanel::IconCache iconCache_{400};
};

} // namespace tovrika
