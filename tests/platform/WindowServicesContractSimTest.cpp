// The window-services cases over the simulated backend.
#include "platform/WindowServicesContract.h"
#include "platform/sim/SimWindowSystem.h"

namespace tovrika::test {
namespace {

class SimWindowBackend {
public:
    std::string start(platform::sim::SimWorld& world) {
        world_ = &world;
        return world.windowSystem.windows ? std::string() : std::string("no simulated windows");
    }
    platform::WindowServer& server() { return *world_->windowSystem.windows; }
    platform::Accessibility& ax() { return *world_->windowSystem.windows; }
    platform::Screens& screens() { return *world_->windowSystem.screens; }
    std::optional<QRectF> reserveBottomStrip(double height) {
        auto& sim = *world_->windowSystem.screens;
        const QRectF frame = sim.screens().first().frame;
        sim.setScreens({platform::Screen{"Sim-1", frame, frame.adjusted(0, 0, 0, -height), 1.0}});
        return QRectF(frame.left(), frame.bottom() - height, frame.width(), height);
    }
    QString ownerName() const { return "TovrikaClient"; }
    // One process per window, as the X11 backend's test clients are.
    OpenedWindow open(const QString& title, int width, int height) {
        const qint64 pid = nextPid_++;
        return {pid,
                world_->windowSystem.windows->open(pid, ownerName(), title, QRectF(60, 60, width, height))};
    }
    bool until(const std::function<bool()>& condition) {
        world_->scheduler->advance(0);
        return condition();
    }

private:
    platform::sim::SimWorld* world_ = nullptr;
    qint64 nextPid_ = 7001;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Sim, WindowServicesContract, SimWindowBackend);

} // namespace
} // namespace tovrika::test
