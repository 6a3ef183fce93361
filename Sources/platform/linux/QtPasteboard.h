#pragma once
#include "platform/Pasteboard.h"

#include <QObject>

namespace tovrika::platform::linux_backend {

// The system clipboard through QClipboard; item types are MIME types. Only one item is kept:
// QClipboard holds a single set of formats. Needs a QGuiApplication. Qt asks the data it was given
// for each read another program makes, which announces the read.
class QtPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    QtPasteboard();
    qint64 changeCount() const override { return changeCount_; }
    QList<Item> items() const override;
    void clearContents() override;
    void writeItems(const QList<Item>& items) override;
    bool announcesReads() const override { return true; }

private:
    qint64 changeCount_ = 0;
    mutable bool readingHere_ = false; // items() reads our own data, which is no other program's read
};

} // namespace tovrika::platform::linux_backend
