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

private:
    QList<Item> items_;
    qint64 changeCount_ = 0;
};

} // namespace tovrika::platform::sim
