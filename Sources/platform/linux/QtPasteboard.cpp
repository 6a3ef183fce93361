#include "platform/linux/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <functional>

namespace tovrika::platform::linux_backend {

namespace {

// Data Qt serves from while this process owns the clipboard: every read of it goes through
// retrieveData(), a read by another program included.
class ServedData : public QMimeData {
public:
    explicit ServedData(std::function<void()> read) : read_(std::move(read)) {}

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
        read_();
        return QMimeData::retrieveData(type, preferred);
    }

private:
    std::function<void()> read_;
};

} // namespace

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
    readingHere_ = true;
    for (const QString& format : data->formats()) {
        QByteArray bytes = data->data(format);
        if (!bytes.isEmpty() || format == plainText) item.insert(format, bytes);
    }
    readingHere_ = false;
    if (item.isEmpty()) return {};
    return {item};
}

void QtPasteboard::clearContents() {
    QGuiApplication::clipboard()->clear();
}

void QtPasteboard::writeItems(const QList<Item>& items) {
    if (items.isEmpty()) return clearContents();
    // Qt keeps the data while we own the clipboard, which may be longer than this pasteboard lives.
    auto* data = new ServedData([self = QPointer<QtPasteboard>(this)] {
        if (!self || self->readingHere_) return;
        // Told once the answer has gone out: an observer may replace the data being read.
        QMetaObject::invokeMethod(
            self, [self] { self->notifyRead(); }, Qt::QueuedConnection);
    });
    for (auto it = items.first().cbegin(); it != items.first().cend(); ++it)
        data->setData(it.key(), it.value());
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace tovrika::platform::linux_backend
