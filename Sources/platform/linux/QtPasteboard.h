#pragma once
#include "platform/Pasteboard.h"

#include <QObject>

namespace tovrika::platform::linux_backend {

// The system clipboard through QClipboard; item types are MIME types. Only one item is kept:
// QClipboard holds a single set of formats. Needs a QGuiApplication.
class QtPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    QtPasteboard();
    qint64 changeCount() const override { return changeCount_; }
    QList<Item> items() const override;
    void clearContents() override;
    void writeItems(const QList<Item>& items) override;

private:
    qint64 changeCount_ = 0;
};

} // namespace tovrika::platform::linux_backend
