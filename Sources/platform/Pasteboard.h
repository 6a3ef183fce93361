#pragma once
// The general pasteboard: items, each holding data under one or more types (MIME types).
#include "platform/ObserverList.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika::platform {

class Pasteboard {
public:
    using Item = QMap<QString, QByteArray>; // type -> data
    static constexpr const char* plainText = "text/plain";
    static constexpr const char* uriList = "text/uri-list";
    // Password managers mark what they copy with this type holding "secret".
    static constexpr const char* concealedHint = "x-kde-passwordManagerHint";
    // Content the suite puts on the clipboard for a moment of its own (staging, restores).
    static constexpr const char* transientMarker = "application/x-tovrika-transient";

    virtual ~Pasteboard() = default;
    // Grows with every change of the contents, by this process or another.
    virtual qint64 changeCount() const = 0;
    // Called on the main thread after every change that grows the count.
    ObserverToken addChangeObserver(std::function<void()> observer) {
        return changeObservers_.add(std::move(observer));
    }
    void removeChangeObserver(ObserverToken token) { changeObservers_.remove(token); }
    virtual QList<Item> items() const = 0;
    // Empties the pasteboard (counts as a change).
    virtual void clearContents() = 0;
    // Replaces the contents with these items.
    virtual void writeItems(const QList<Item>& items) = 0;

    // Plain text of the first item that has some.
    std::optional<QString> string() const {
        for (const Item& item : items())
            if (item.contains(plainText)) return QString::fromUtf8(item.value(plainText));
        return std::nullopt;
    }
    void setString(const QString& text) { writeItems({Item{{plainText, text.toUtf8()}}}); }

    // True when some item is a password manager's secret or the suite's own transient content:
    // histories must not keep either.
    static bool isConcealedOrTransient(const QList<Item>& items) {
        for (const Item& item : items) {
            if (item.contains(transientMarker)) return true;
            if (item.contains(concealedHint) && item.value(concealedHint).trimmed() == "secret") return true;
        }
        return false;
    }

    // While a program copies for the suite (a copy key the suite posts to take a selection), what
    // it puts on the pasteboard is the suite's momentary content too. Main thread only.
    void beginOwnCopy() { ++ownCopies_; }
    void endOwnCopy() {
        if (ownCopies_ > 0) --ownCopies_;
    }
    bool ownCopyUnderway() const { return ownCopies_ > 0; }

protected:
    void notifyChanged() {
        changeObservers_.forEach([](const std::function<void()>& f) { f(); });
    }

private:
    ObserverList<std::function<void()>> changeObservers_;
    int ownCopies_ = 0;
};

} // namespace tovrika::platform
