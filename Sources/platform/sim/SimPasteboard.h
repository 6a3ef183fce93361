#pragma once
#include "platform/Pasteboard.h"
#include "platform/sim/SimSounds.h" // older includers find the sounds here

namespace tovrika::platform::sim {

// The general pasteboard in memory.
class SimPasteboard : public Pasteboard {
public:
    qint64 changeCount() const override { return changeCount_; }
    QList<Item> items() const override { return items_; }
    void clearContents() override {
        items_.clear();
        ++changeCount_;
        notifyChanged();
    }
    void writeItems(const QList<Item>& items) override {
        items_ = items;
        ++changeCount_;
        notifyChanged();
    }
    bool announcesReads() const override { return announcesReads_; }
    // A platform that sees reads, or one that does not (the default).
    void setAnnouncesReads(bool announces) { announcesReads_ = announces; }
    // Another program reads the contents, as a paste does.
    void readByAnotherProgram() {
        if (announcesReads_) notifyRead();
    }

private:
    bool announcesReads_ = false;
    QList<Item> items_;
    qint64 changeCount_ = 0;
};

} // namespace tovrika::platform::sim
