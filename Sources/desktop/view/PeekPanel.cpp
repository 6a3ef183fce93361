#include "desktop/view/PeekPanel.h"
#include "desktop/WorkspaceIcons.h"
#include "platform/Scheduler.h"
#include "ui/RoundedShape.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tovrika {

namespace {

constexpr int kIconSide = 48;
const QColor kTitleColour(235, 235, 245, 153);
const QColor kNameColour(255, 255, 255, 230);
const QColor kTertiaryColour(235, 235, 245, 76);

QFont systemFont(double points, QFont::Weight weight = QFont::Normal) {
    QFont f;
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

} // namespace

// ---------------------------------------------------------------- entry button

PeekItemButton::PeekItemButton(const QString& path, QWidget* parent) : QPushButton(parent), path_(path) {
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(int(PeekPanelView::cellWidth), int(PeekPanelView::cellHeight));
    setStyleSheet("QPushButton { border: none; background: transparent; }"
                  "QPushButton:hover { background: rgba(255,255,255,28); border-radius: 6px; }"
                  "QPushButton:pressed { background: rgba(255,255,255,50); border-radius: 6px; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 2);
    layout->setSpacing(4);
    image_ = new QLabel(this);
    image_->setFixedSize(kIconSide, kIconSide);
    image_->setScaledContents(true);
    layout->addWidget(image_, 0, Qt::AlignHCenter);
    name_ = new QLabel(this);
    name_->setFont(systemFont(10));
    name_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The button's style sheet reaches its children, so the colour goes the same way.
    name_->setStyleSheet(
        QString("color: %1; background: transparent;").arg(kNameColour.name(QColor::HexArgb)));
    const int width = int(PeekPanelView::cellWidth) - 4;
    name_->setText(twoLineName(QFileInfo(path).fileName(), name_->font(), width));
    name_->setToolTip(QFileInfo(path).fileName());
    layout->addWidget(name_, 1);
}

QString PeekItemButton::twoLineName(const QString& name, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(name) <= width) return name;
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    const int split = first.textLength();
    const QString line1 = name.left(split).trimmed();
    const QString rest = name.mid(split).trimmed();
    return line1 + '\n' + metrics.elidedText(rest, Qt::ElideMiddle, width);
}

// ---------------------------------------------------------------- panel

PeekPanel::PeekPanel(IconCache& iconCache, platform::Scheduler* scheduler, platform::FolderIcons* folderIcons)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      iconCache_(iconCache), scheduler_(scheduler), folderIcons_(folderIcons) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 12, 0, 12);
    root->setSpacing(8);
    title_ = new QLabel(this);
    title_->setFont(systemFont(11, QFont::DemiBold));
    title_->setFixedHeight(16);
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, kTitleColour);
    title_->setPalette(pal);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(14, 0, 14, 0);
    titleRow->addWidget(title_);
    root->addLayout(titleRow);
    grid_ = new QVBoxLayout;
    grid_->setContentsMargins(12, 0, 12, 0);
    grid_->setSpacing(int(spacing));
    grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    root->addLayout(grid_, 1);
    const QSizeF start = contentSize(0);
    setFixedSize(start.toSize());
}

void PeekPanel::update(const QString& folderName, const QStringList& entries, Select onSelect) {
    onSelect_ = std::move(onSelect);
    folderName_ = folderName;
    // Every row goes, with its buttons.
    while (QLayoutItem* row = grid_->takeAt(0)) {
        if (QLayout* l = row->layout()) {
            while (QLayoutItem* item = l->takeAt(0)) {
                delete item->widget();
                delete item;
            }
        }
        delete row->widget();
        delete row;
    }
    empty_ = nullptr;
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < entries.size(); ++i) {
        if (i % columns == 0) {
            row = new QHBoxLayout;
            row->setSpacing(int(spacing));
            row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            grid_->addLayout(row);
        }
        row->addWidget(makeItemView(entries[i]), 0, Qt::AlignTop);
    }
    if (entries.isEmpty()) {
        empty_ = new QLabel(QCoreApplication::translate("tovrika::PeekPanel", "Empty folder"), this);
        empty_->setFont(systemFont(11));
        QPalette pal = empty_->palette();
        pal.setColor(QPalette::WindowText, kTertiaryColour);
        empty_->setPalette(pal);
        grid_->addWidget(empty_);
    }
    const QSize size = contentSize(int(entries.size())).toSize();
    setFixedSize(size);
    // Hidden, the resize reaches the window only when it shows: the shape is cut at once.
    keepRoundedShape(this, 16);
    title_->setText(QFontMetrics(title_->font()).elidedText(folderName, Qt::ElideMiddle, size.width() - 28));
    title_->setToolTip(folderName);
    layout()->activate();
}

PeekItemButton* PeekPanel::makeItemView(const QString& path) {
    auto* button = new PeekItemButton(path, this);
    connect(button, &QPushButton::clicked, this, [this, button] {
        if (onSelect_) onSelect_(button->path());
    });
    if (QImage* cached = iconCache_.object(path)) {
        button->imageView()->setPixmap(QPixmap::fromImage(*cached));
    } else if (scheduler_) {
        // The panel shows at once; icons not yet known follow at the next turn. The cache's maker
        // outlives its panels, so a live panel means a live cache.
        QPointer<QLabel> view = button->imageView();
        QPointer<PeekPanel> self = this;
        scheduler_->async([self, view, path, folderIcons = folderIcons_] {
            if (!self) return;
            auto* image = new QImage(WorkspaceIcons::iconFor(folderIcons, path, kIconSide));
            self->iconCache_.insert(path, image);
            if (view) view->setPixmap(QPixmap::fromImage(*image));
        });
    }
    return button;
}

QList<PeekItemButton*> PeekPanel::items() const {
    return findChildren<PeekItemButton*>();
}

void PeekPanel::setOrigin(const QPointF& global) {
    move(global.toPoint());
}

QPointF PeekPanel::origin() const {
    return pos();
}

void PeekPanel::orderFront() {
    show();
    raise();
}

void PeekPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(shape, QColor(28, 28, 30, 232));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawPath(shape);
}

} // namespace tovrika
