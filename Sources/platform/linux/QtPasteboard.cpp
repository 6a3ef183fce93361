#include "platform/linux/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tovrika::platform::linux_backend {

QtPasteboard::QtPasteboard() {
    // Counts changes by other programs as well as ours.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        ++changeCount_;
        notifyChanged();
    });
}

QList<Pasteboard::Item> QtPasteboard::items() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    Item item;
    for (const QString& format : data->formats()) {
        QByteArray bytes = data->data(format);
        if (!bytes.isEmpty() || format == plainText) item.insert(format, bytes);
    }
    if (item.isEmpty()) return {};
    return {item};
}

void QtPasteboard::clearContents() {
    QGuiApplication::clipboard()->clear();
}

void QtPasteboard::writeItems(const QList<Item>& items) {
    if (items.isEmpty()) return clearContents();
    auto* data = new QMimeData;
    for (auto it = items.first().cbegin(); it != items.first().cend(); ++it)
        data->setData(it.key(), it.value());
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace tovrika::platform::linux_backend
