#pragma once
// The accessibility bus (AT-SPI, org.a11y.*): Qt and GTK programs export their widgets there.
// `AtspiElements` answers the element under a point, its parent, frame and the file it stands for
// (a file manager's icon: its name in the folder the window's location bar shows), a window's
// location and an application's windows. It follows the keyboard focus from the bus's focus events,
// so whether the focus takes text is known without asking anyone at the moment it is needed.
// `AtspiAccessibility` is the window-system Accessibility with that answer added.
// Calls into other programs are synchronous with a short time-out; programs of this process are
// never asked synchronously (their answers would wait on this very thread).
#include "platform/Accessibility.h"
#include "platform/UiElements.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika::platform::linux_backend {

struct AtspiNode {
    QString service;
    QString path;
    bool isNull() const {
        return service.isEmpty() || path.isEmpty() || path == QLatin1String("/org/a11y/atspi/null");
    }
    bool operator==(const AtspiNode&) const = default;
};

// Whether an element of this role, state set and interfaces takes typed text: editable, not read-only,
// with a text interface, and never a password field.
bool takesTypedText(uint role, quint64 states, const QStringList& interfaces);

class AtspiElements : public QObject, public UiElements {
    Q_OBJECT
public:
    // Connects to the accessibility bus that `session` announces (org.a11y.Bus); null when there is
    // none. With `askToExport`, programs of this session are asked to export their widgets
    // (org.a11y.Status IsEnabled, read by toolkits at their start); when this turned it on, it is
    // turned off again when the elements go. `windows` (the window system's, may be null) tells
    // which window is under a point; without it no element is found there.
    static std::shared_ptr<AtspiElements> connect(const QDBusConnection& session, bool askToExport,
                                                  std::shared_ptr<Accessibility> windows);
    ~AtspiElements() override;

    // UiElements
    std::optional<UiElementRef> elementAt(const QPointF& point, double timeoutSeconds) const override;
    std::optional<UiElementRef> parent(UiElementRef element) const override;
    std::optional<QString> url(UiElementRef element) const override;
    std::optional<QRectF> frame(UiElementRef element) const override;
    std::optional<QString> windowLocation(const WindowElement& window) const override;
    QList<WindowElement> applicationWindows(qint64 pid) const override;

    // Whether the element with the keyboard focus takes typed text, when it belongs to `activePid`
    // (the process of the active window); nothing when that process has told nothing about its
    // focus (it exports nothing, or the answer about the new focus is still on its way).
    std::optional<bool> focusTakesText(qint64 activePid) const;
    // Told after the focus moved and what it is has been read (tests wait on it).
    std::function<void()> onFocusKnown;

    // Elements of `pid`'s windows with this role name ("list item") and name, with their frames in
    // Qt global coordinates (tests find an icon with it).
    QList<QRectF> findElements(qint64 pid, const QString& roleName, const QString& name) const;

    struct NodeFacts {
        uint role = 0;
        quint64 states = 0;
        QString name;
    };

private Q_SLOTS:
    void onStateChanged(const QDBusMessage& message);

private:
    AtspiElements(const QDBusConnection& bus, std::shared_ptr<Accessibility> windows);
    QDBusMessage call(const AtspiNode& node, const QString& interface, const QString& method,
                      const QVariantList& args = {}, int timeoutMs = 250) const;
    bool isOwnProcess(const AtspiNode& node) const;
    std::optional<qint64> pidOf(const QString& service) const;
    std::optional<AtspiNode> application(qint64 pid) const;
    QList<AtspiNode> children(const AtspiNode& node) const;
    std::optional<AtspiNode> parentNode(const AtspiNode& node) const;
    std::optional<NodeFacts> facts(const AtspiNode& node) const;
    std::optional<QRectF> extents(const AtspiNode& node) const; // Qt global coordinates
    std::optional<QString> text(const AtspiNode& node) const;
    std::optional<AtspiNode> topLevel(const AtspiNode& node) const;
    std::optional<AtspiNode> frameFor(const WindowElement& window) const;
    std::optional<QString> location(const AtspiNode& frame) const;
    UiElementRef refFor(const AtspiNode& node) const;
    std::optional<AtspiNode> nodeOf(UiElementRef ref) const;
    void readFocus(const AtspiNode& node);
    void registerEvents();

    QDBusConnection bus_;
    std::shared_ptr<Accessibility> windows_;
    std::optional<QDBusConnection> turnedExportOn_; // the session bus, when this turned IsEnabled on
    mutable QHash<QString, qint64> pids_;
    mutable QHash<UiElementRef, AtspiNode> refs_;
    mutable UiElementRef nextRef_ = 1;
    struct CachedLocation {
        std::optional<QString> folder;
        QElapsedTimer age;
    };
    mutable QHash<QString, CachedLocation> locations_;

    struct Focus {
        AtspiNode node;
        std::optional<qint64> pid;
        std::optional<bool> takesText;
    };
    std::optional<Focus> focus_;
    quint64 focusSerial_ = 0;
};

// The window-system Accessibility (X11) with the focus question answered from the bus. Everything
// else, the window notices included, is the wrapped service's: features observe whichever of the
// two is installed.
class AtspiAccessibility : public Accessibility {
public:
    AtspiAccessibility(std::shared_ptr<Accessibility> windows, std::shared_ptr<AtspiElements> elements)
        : windows_(std::move(windows)), elements_(std::move(elements)) {}

    QList<WindowElement> windows(qint64 pid) const override { return windows_->windows(pid); }
    std::optional<QList<WindowElement>> readableWindows(qint64 pid) const override {
        return windows_->readableWindows(pid);
    }
    std::optional<WindowElement> window(WindowNumber number) const override {
        return windows_->window(number);
    }
    bool setPosition(WindowNumber number, const QPointF& corner) override {
        return windows_->setPosition(number, corner);
    }
    bool setSize(WindowNumber number, const QSizeF& size) override { return windows_->setSize(number, size); }
    bool raise(WindowNumber number) override { return windows_->raise(number); }
    bool setMinimized(WindowNumber number, bool minimized) override {
        return windows_->setMinimized(number, minimized);
    }
    bool close(WindowNumber number) override { return windows_->close(number); }
    std::optional<WindowElement> windowAtPoint(const QPointF& point) const override {
        return windows_->windowAtPoint(point);
    }
    std::optional<WindowElement> focusedWindow() const override { return windows_->focusedWindow(); }
    std::optional<ElementAtPoint> elementAtPoint(const QPointF& point, double timeoutSeconds) const override {
        return windows_->elementAtPoint(point, timeoutSeconds);
    }
    std::optional<bool> focusedElementIsEditable() const override;
    ObserverToken addWindowChangeObserver(WindowChangeHandler handler) override {
        return windows_->addWindowChangeObserver(std::move(handler));
    }
    void removeWindowChangeObserver(ObserverToken token) override {
        windows_->removeWindowChangeObserver(token);
    }
    ObserverToken addWindowsObserver(WindowsHandler handler) override {
        return windows_->addWindowsObserver(std::move(handler));
    }
    void removeWindowsObserver(ObserverToken token) override { windows_->removeWindowsObserver(token); }

private:
    std::shared_ptr<Accessibility> windows_;
    std::shared_ptr<AtspiElements> elements_;
};

} // namespace tovrika::platform::linux_backend
