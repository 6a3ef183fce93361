#include "platform/linux/Unsupported.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

namespace tovrika::platform::linux_backend {

namespace {
void refused(const char* service, const char* what) {
    logOnce(QStringLiteral("unsupported %1").arg(service),
            QStringLiteral("Tovrika platform: %1 not supported in this session: %2 does nothing")
                .arg(service, what));
}
} // namespace

std::optional<TapId> UnsupportedEventTaps::createTap(EventMask, Callback, bool) {
    refused("keyboard hooks", "a key tap");
    return std::nullopt;
}

std::shared_ptr<EventSource> UnsupportedEventTaps::createSource() {
    refused("keyboard hooks", "typing keys");
    return nullptr;
}

void UnsupportedEventTaps::post(const Event&) {
    refused("keyboard hooks", "typing keys");
}

bool UnsupportedInputSources::select(const InputSourceRef&) {
    refused("input sources", "switching the layout");
    return false;
}

void UnsupportedPasteboard::writeItems(const QList<Item>&) {
    refused("clipboard", "copying");
}

namespace {
// Images come later on the main queue, as the real ones do: a null image.
void noImage(WindowServer::ImageHandler done) {
    refused("window system", "reading a window's image");
    if (!done) return;
    if (auto* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [done = std::move(done)] { done(QImage()); });
}
bool noWindowChange() {
    refused("window system", "moving or changing another program's window");
    return false;
}
} // namespace

QList<WindowInfo> UnsupportedWindows::windowList(bool) const {
    refused("window system", "listing other programs' windows");
    return {};
}
void UnsupportedWindows::windowImage(WindowNumber, ImageHandler done) {
    noImage(std::move(done));
}
void UnsupportedWindows::screenImage(const QRectF&, ImageHandler done) {
    noImage(std::move(done));
}
bool UnsupportedWindows::setPosition(WindowNumber, const QPointF&) {
    return noWindowChange();
}
bool UnsupportedWindows::setSize(WindowNumber, const QSizeF&) {
    return noWindowChange();
}
bool UnsupportedWindows::raise(WindowNumber) {
    return noWindowChange();
}
bool UnsupportedWindows::setMinimized(WindowNumber, bool) {
    return noWindowChange();
}
bool UnsupportedWindows::close(WindowNumber) {
    return noWindowChange();
}

ObserverToken UnsupportedPointer::addMonitor(Handler) {
    refused("pointer", "watching the pointer");
    return 0;
}

bool UnsupportedDockWindows::makeDock(quint64, Edge, const QRect&) {
    refused("window system", "reserving a screen edge");
    return false;
}

} // namespace tovrika::platform::linux_backend
