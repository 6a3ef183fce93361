#include "platform/sim/SimWindowSystem.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

#include <algorithm>

namespace tovrika::platform::sim {

namespace {
template <class Map, class H> ObserverToken addTo(Map& map, ObserverToken& next, H handler) {
    const ObserverToken t = next++;
    map.emplace(t, std::move(handler));
    return t;
}

template <class Map> void notifyAll(const Map& map) {
    auto copy = map;
    for (auto& [token, handler] : copy)
        handler();
}
} // namespace

SimScreens::SimScreens() {
    screens_ = {Screen{"Sim-1", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040), 1.0}};
}

ObserverToken SimScreens::addObserver(Handler handler) {
    return addTo(observers_, next_, std::move(handler));
}

void SimScreens::setScreens(const QList<Screen>& screens) {
    screens_ = screens;
    notifyAll(observers_);
}

// ---------------------------------------------------------------- windows

int SimWindows::indexOf(WindowNumber number) const {
    for (int i = 0; i < table.size(); ++i)
        if (table[i].element.number == number) return i;
    return -1;
}

SimWindows::Window* SimWindows::find(WindowNumber number) {
    const int i = indexOf(number);
    return i < 0 ? nullptr : &table[i];
}

WindowNumber SimWindows::open(qint64 pid, const QString& ownerName, const QString& title,
                              const QRectF& frame) {
    Window w;
    w.element.number = next_++;
    w.element.pid = pid;
    w.element.title = title;
    w.element.frame = frame;
    w.ownerName = ownerName;
    table.prepend(w);
    focused = w.element.number;
    notifyListChanged();
    notifyWindowsChanged(0);
    return w.element.number;
}

QList<WindowInfo> SimWindows::windowList(bool onScreenOnly) const {
    QList<WindowInfo> out;
    for (const Window& w : table) {
        const bool on = w.mapped && !w.element.minimized;
        if (onScreenOnly && !on) continue;
        out.append(
            {w.element.number, w.element.pid, w.ownerName, w.element.title, w.layer, w.element.frame, on});
    }
    // Every window of a higher layer is in front of the windows of a lower one.
    std::stable_sort(out.begin(), out.end(),
                     [](const WindowInfo& a, const WindowInfo& b) { return a.layer > b.layer; });
    return out;
}

void SimWindows::imageChanged(WindowNumber number) {
    if (!announceImageChanges || !watched.contains(number) || announced_.contains(number)) return;
    announced_.insert(number);
    imageObservers_.forEach([number](const ImageChangeHandler& h) { h(number); });
}

void SimWindows::windowImage(WindowNumber number, ImageHandler done) {
    ++imagesRead;
    if (announceImageChanges) {
        watched.insert(number);
        announced_.remove(number);
    }
    QImage image;
    if (const Window* w = find(number)) {
        image = w->image;
        if (image.isNull() && !desktopImage.isNull() && w->mapped && !w->element.minimized)
            image = desktopImage.copy(w->element.frame.toAlignedRect());
    }
    scheduler_.async([done = std::move(done), image] { done(image); });
}

void SimWindows::screenImage(const QRectF& rect, ImageHandler done) {
    QImage image =
        desktopImage.isNull() || rect.isEmpty() ? QImage() : desktopImage.copy(rect.toAlignedRect());
    scheduler_.async([done = std::move(done), image] { done(image); });
}

QList<WindowElement> SimWindows::windows(qint64 pid) const {
    QList<WindowElement> out;
    for (const Window& w : table)
        if (w.element.pid == pid && w.mapped) out.append(w.element);
    return out;
}

std::optional<WindowElement> SimWindows::window(WindowNumber number) const {
    const int i = indexOf(number);
    if (i < 0) return std::nullopt;
    return table[i].element;
}

bool SimWindows::setPosition(WindowNumber number, const QPointF& corner) {
    Window* w = find(number);
    if (!w || w->element.fullScreen) return false;
    w->element.frame.moveTopLeft(corner);
    notifyWindowsChanged(number);
    return true;
}

bool SimWindows::setSize(WindowNumber number, const QSizeF& size) {
    Window* w = find(number);
    if (!w || w->element.fullScreen || size.width() <= 0 || size.height() <= 0) return false;
    w->element.frame.setSize(size);
    notifyWindowsChanged(number);
    return true;
}

bool SimWindows::raise(WindowNumber number) {
    const int i = indexOf(number);
    if (i < 0 || table[i].element.minimized) return false;
    table.move(i, 0);
    focused = number;
    notifyWindowsChanged(0);
    return true;
}

bool SimWindows::setMinimized(WindowNumber number, bool minimized) {
    Window* w = find(number);
    if (!w) return false;
    const WindowElement before = w->element;
    w->element.minimized = minimized;
    if (minimized && focused == number) focused.reset();
    if (!minimized) raise(number);
    notifyWindowsChanged(0);
    if (minimized && !before.minimized) announce(before, WindowChange::minimized);
    return true;
}

void SimWindows::announce(const WindowElement& before, WindowChange change) {
    changeObservers_.forEach([&](const WindowChangeHandler& h) { h(before, change); });
}

bool SimWindows::close(WindowNumber number) {
    const int i = indexOf(number);
    if (i < 0) return false;
    if (refuseClose.contains(number)) return true; // asked; the application decides
    const WindowElement before = table.at(i).element;
    table.removeAt(i);
    if (focused == number) focused.reset();
    notifyListChanged();
    notifyWindowsChanged(0);
    announce(before, WindowChange::closed);
    return true;
}

std::optional<WindowElement> SimWindows::windowAtPoint(const QPointF& p) const {
    for (const WindowInfo& w : windowList(true))
        if (w.bounds.contains(p)) return window(w.number);
    return std::nullopt;
}

std::optional<ElementAtPoint> SimWindows::elementAtPoint(const QPointF& p, double timeoutSeconds) const {
    if (elementAnswerSeconds > timeoutSeconds) return std::nullopt;
    for (const Button& b : buttons) {
        const int i = indexOf(b.window);
        if (i >= 0 && b.rect.contains(p)) return ElementAtPoint{table[i].element.pid, b.window, b.role};
    }
    if (auto w = windowAtPoint(p)) return ElementAtPoint{w->pid, w->number, ElementRole::other};
    return std::nullopt;
}

std::optional<WindowElement> SimWindows::focusedWindow() const {
    if (!focused) return std::nullopt;
    return window(*focused);
}

// ---------------------------------------------------------------- pointer

ObserverToken SimGlobalPointer::addMonitor(Handler handler) {
    return addTo(monitors_, next_, std::move(handler));
}

void SimGlobalPointer::deliver(PointerEvent e) {
    if (scheduler_) e.timestamp = scheduler_->now();
    position = e.location;
    modifiers = e.modifierFlags;
    auto copy = monitors_;
    for (auto& [token, handler] : copy)
        if (monitors_.count(token)) handler(e);
}

void SimGlobalPointer::move(const QPointF& p, quint64 flags) {
    deliver({PointerEvent::Type::moved, 0, p, flags, 0});
    tellRegions();
}

void SimGlobalPointer::place(const QPointF& p) {
    position = p;
    tellRegions();
}

std::optional<ObserverToken> SimGlobalPointer::watchRegion(const QRectF& region, RegionHandler entered) {
    const ObserverToken t = next_++;
    regions_.emplace(t, std::make_pair(region, std::move(entered)));
    // A watch that starts with the pointer inside tells, as a window mapped under it does: from the
    // loop, as the X11 backend tells.
    if (region.contains(position) && scheduler_)
        scheduler_->async([this, t] {
            auto it = regions_.find(t);
            if (it == regions_.end() || !it->second.first.contains(position)) return;
            const auto entered = it->second.second;
            entered(position);
        });
    return t;
}

void SimGlobalPointer::tellRegions() {
    auto copy = regions_;
    for (auto& [token, watch] : copy)
        if (regions_.count(token) && watch.first.contains(position)) watch.second(position);
}

void SimGlobalPointer::press(int button, const QPointF& p, quint64 flags) {
    const double now = scheduler_ ? scheduler_->now() : 0;
    lastCount_ = clicks_.press(button, p, now, interval);
    deliver({PointerEvent::Type::down, button, p, flags, lastCount_});
}

void SimGlobalPointer::release(int button, const QPointF& p, quint64 flags) {
    deliver({PointerEvent::Type::up, button, p, flags, lastCount_});
}

// ---------------------------------------------------------------- appearance, docks

ObserverToken SimAppearance::addObserver(Handler handler) {
    return addTo(observers_, next_, std::move(handler));
}

void SimAppearance::set(bool dark, const QColor& accent) {
    if (dark == dark_ && accent == accent_) return;
    dark_ = dark;
    accent_ = accent;
    notifyAll(observers_);
}

bool SimDockWindows::makeDock(quint64 window, Edge edge, const QRect& strip) {
    if (window == 0 || strip.isEmpty()) return false;
    docks.append({window, edge, strip});
    return true;
}

bool SimDockWindows::stackAbove(quint64 window, quint64 over) {
    if (window == 0) return false;
    if (over)
        stackedAbove.insert(window, over);
    else
        stackedAbove.remove(window);
    return true;
}

void SimWindowSystem::install() {
    Registry& r = services();
    r.install<Screens>(screens);
    r.install<WindowServer>(std::static_pointer_cast<WindowServer>(windows));
    r.install<Accessibility>(std::static_pointer_cast<Accessibility>(windows));
    r.install<GlobalPointer>(pointer);
    r.install<Appearance>(appearance);
    r.install<SessionPower>(power);
    r.install<FileManager>(fileManager);
    r.install<DockWindows>(docks);
    r.install<CodeFields>(codeFields);
}

} // namespace tovrika::platform::sim
