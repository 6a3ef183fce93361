#pragma once
#include "platform/Pasteboard.h"
#include "platform/Sounds.h"

#include <QStringList>

namespace tovrika::platform::sim {

// The general pasteboard in memory.
class SimPasteboard : public Pasteboard {
public:
    qint64 changeCount() const override { return changeCount_; }
    QList<Item> items() const override { return items_; }
    void clearContents() override {
        items_.clear();
        ++changeCount_;
    }
    void writeItems(const QList<Item>& items) override {
        items_ = items;
        ++changeCount_;
    }

private:
    QList<Item> items_;
    qint64 changeCount_ = 0;
};

// Records the sounds played.
class SimSounds : public Sounds {
public:
    void play(const QString& name) override { played.append(name); }
    QStringList played;
};

} // namespace tovrika::platform::sim
