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
        windows_ = std::make_shared<platform::x11::X11Windows>(x_, screens_);
        return {};
    }
    platform::WindowServer& server() { return *windows_; }
    platform::Accessibility& ax() { return *windows_; }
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
