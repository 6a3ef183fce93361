#include "taskbar/view/DownloadsPopup.h"
#include "platform/Services.h"
#include "platform/SymbolImages.h"
#include "taskbar/DownloadsPopup.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/view/BarButtons.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace tovrika {
namespace {

// A row: icon before the title, the title elided in the middle when it is too wide.
class DownloadsRow : public HoverButton {
public:
    explicit DownloadsRow(QWidget* parent) : HoverButton(parent) {
        cornerRadius = 6;
        setAttribute(Qt::WA_Hover);
    }
    QString title;
    QIcon picture;

protected:
    void enterEvent(QEnterEvent*) override {
        hovering = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hovering = false;
        update();
    }
    void paintEvent(QPaintEvent* e) override {
        HoverButton::paintEvent(e);
        QPainter p(this);
        int x = 8;
        if (!picture.isNull()) picture.paint(&p, QRect(x, (height() - 20) / 2, 20, 20));
        x += 28;
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QString text = fontMetrics().elidedText(title, Qt::ElideMiddle, width() - x - 8);
        p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
};

} // namespace

DownloadsPopup::DownloadsPopup(TaskbarComponents& parts)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus),
      parts_(parts) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Tovrika downloads"));
    setProperty("barPopup", true); // the bar's tooltips keep off it
    qApp->installEventFilter(this);
}

DownloadsPopup::~DownloadsPopup() {
    qApp->removeEventFilter(this);
}

void DownloadsPopup::showDownloads(const DownloadsPopupModel& model) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(0);
    QFont f = font();
    f.setPixelSize(13);
    auto addRow = [&](const QString& title, const QIcon& icon, std::function<void()> action) {
        auto* row = new DownloadsRow(this);
        row->title = title;
        row->picture = icon;
        row->setFont(f);
        row->setFixedHeight(int(taskbar::kDownloadsRowHeight));
        connect(row, &QPushButton::clicked, this, std::move(action));
        stack->addWidget(row);
        return row;
    };
    QList<QPointer<DownloadsRow>> fileRows;
    for (const QString& path : model.files)
        fileRows << addRow(QFileInfo(path).fileName(), {},
                           [this, path] { parts_.downloads.rowClicked(path); });
    addRow(tr("Open in file manager"), QIcon(platform::SymbolImages::path("folder.fill")),
           [this] { parts_.downloads.openFolder(); });
    const QRect qt = model.frame.toAlignedRect();
    setGeometry(qt);
    setFixedSize(qt.size());
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 12, 12);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    show();
    // The popup shows first; the file icons follow once the event loop is free again.
    QMetaObject::invokeMethod(
        this,
        [fileRows, files = model.files] {
            QMimeDatabase db;
            for (int i = 0; i < fileRows.size(); ++i) {
                if (!fileRows[i]) continue;
                const QMimeType type = db.mimeTypeForFile(files[i]);
                QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
                if (icon.isNull() && QFileInfo(files[i]).isDir())
                    icon = QIcon(platform::SymbolImages::path("folder.fill"));
                if (icon.isNull()) icon = QIcon(platform::SymbolImages::path("doc.text"));
                fileRows[i]->picture = icon;
                fileRows[i]->update();
            }
        },
        Qt::QueuedConnection);
}

void DownloadsPopup::close() {
    hide();
}

QRectF DownloadsPopup::frame() const {
    return QRectF(geometry());
}

QStringList DownloadsPopup::rowTitles() const {
    QStringList out;
    for (auto* row : findChildren<DownloadsRow*>())
        out << row->title;
    return out;
}

bool DownloadsPopup::eventFilter(QObject*, QEvent* event) {
    // Escape in any window of this program closes the popup and goes no further.
    if (event->type() == QEvent::KeyPress && isVisible())
        return parts_.downloads.keyDown(static_cast<QKeyEvent*>(event)->key());
    return false;
}

void DownloadsPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Window);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace tovrika
