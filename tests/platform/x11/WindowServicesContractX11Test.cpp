// The window-services cases over the X11 backend, on a private Xvfb with openbox.
#include "X11Session.h"
#include "platform/WindowServicesContract.h"
#include "platform/x11/X11WindowSystem.h"

namespace tovrika::test {
namespace {

class X11WindowBackend {
public:
    std::string start(platform::sim::SimWorld&) {
        session_ = std::make_unique<X11Session>();
        if (!session_->started()) return "no Xvfb with openbox: " + session_->error().toStdString();
        std::shared_ptr<platform::x11::X11Connection> x =
            platform::x11::X11Connection::open(session_->display());
        if (!x) return "no connection to " + session_->display().toStdString();
        x_ = x;
        screens_ = std::make_shared<platform::x11::X11Screens>(x_);
        windows_ = std::make_shared<platform::x11::X11Windows>(
            x_, screens_, tovrika::platform::service<tovrika::platform::Scheduler>());
        return {};
    }
    platform::WindowServer& server() { return *windows_; }
    platform::Accessibility& ax() { return *windows_; }
    platform::Screens& screens() { return *screens_; }
    // Our own dock window along the bottom; the strip once the work area leaves it out.
    std::optional<QRectF> reserveBottomStrip(double height) {
        const QRectF frame = screens_->primary()->frame;
        const QRect strip = QRectF(frame.left(), frame.bottom() - height, frame.width(), height).toRect();
        xcb_connection_t* c = x_->connection();
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x_->root(), int16_t(strip.x()), int16_t(strip.y()),
                          uint16_t(strip.width()), uint16_t(strip.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          x_->screen()->root_visual, 0, nullptr);
        platform::x11::X11DockWindows docks(x_);
        if (!docks.makeDock(w, platform::DockWindows::Edge::bottom, strip)) return std::nullopt;
        xcb_map_window(c, w);
        x_->flush();
        if (!until([&] { return screens_->primary()->visibleFrame != frame; })) return std::nullopt;
        return QRectF(strip);
    }
    QString ownerName() const { return "TovrikaClient"; }
    // A client process of its own; its window once the window manager manages it.
    OpenedWindow open(const QString& title, int width, int height) {
        QProcess* p = session_->startClient(title, width, height);
        if (!p) return {};
        const platform::WindowNumber id = QString::fromLatin1(p->readLine()).trimmed().toUInt(nullptr, 16);
        if (!until([&] { return windows_->window(id).has_value(); })) return {};
        return {p->processId(), id};
    }
    bool until(const std::function<bool()>& condition) { return X11Session::waitFor(condition, 30); }

private:
    std::unique_ptr<X11Session> session_;
    std::shared_ptr<platform::x11::X11Connection> x_;
    std::shared_ptr<platform::x11::X11Screens> screens_;
    std::shared_ptr<platform::x11::X11Windows> windows_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(X11, WindowServicesContract, X11WindowBackend);

} // namespace
} // namespace tovrika::test
