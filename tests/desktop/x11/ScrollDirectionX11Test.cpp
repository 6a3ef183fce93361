// Natural scrolling through the pointing devices' own property on a real X server. Xvfb's devices
// have no libinput driver, so the test gives XTest's pointer the driver's properties itself (a
// device property is created by the first change) and the real code path turns them.
#include "X11Session.h"
#include "app/Settings.h"
#include "desktop/TrackpadScrollDirection.h"
#include "platform/x11/X11PointerTaps.h"
#include "support/SimFixture.h"

#include <xcb/xinput.h>

using namespace tovrika;
using namespace tovrika::platform;
using namespace tovrika::platform::x11;
using tovrika::test::X11Session;

namespace {

class ScrollDirectionX11 : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        session = std::make_unique<X11Session>(false);
        if (!session->started()) GTEST_SKIP() << "no Xvfb: " << session->error().toStdString();
        x = X11Connection::open(session->display());
        probe = X11Connection::open(session->display());
        ASSERT_TRUE(x && probe);
        for (const PointingDevice& d : pointingDevices(*probe))
            if (d.name.contains("XTEST")) device = d.id;
        ASSERT_NE(device, 0) << "Xvfb has XTest's pointer";
    }

    // The test's own connection, apart from the one under test.
    void setProperty(const char* name, quint8 value) {
        xcb_input_xi_change_property(probe->connection(), device, XCB_PROP_MODE_REPLACE, 8, probe->atom(name),
                                     XCB_ATOM_INTEGER, 1, &value);
        free(xcb_get_input_focus_reply(probe->connection(), xcb_get_input_focus(probe->connection()),
                                       nullptr));
    }
    std::optional<int> natural() {
        xcb_connection_t* c = probe->connection();
        auto* r = xcb_input_xi_get_property_reply(
            c,
            xcb_input_xi_get_property(c, device, 0, probe->atom(X11ScrollDirections::property), XCB_ATOM_ANY,
                                      0, 1),
            nullptr);
        std::optional<int> out;
        if (r && r->format == 8 && r->num_items == 1) out = *reinterpret_cast<const quint8*>(r + 1);
        free(r);
        return out;
    }
    // The change went out on the other connection: the server applies it in its own time.
    bool naturalBecomes(int value) {
        return X11Session::waitFor([&] { return natural() == value; }, 30);
    }
    int noticeLines(const QString& kind) {
        return int(log().lines().filter("no " + kind + " offers natural scrolling").size());
    }

    Settings settings{*world.defaults, *world.notifications};
    std::unique_ptr<X11Session> session;
    std::shared_ptr<X11Connection> x, probe;
    quint16 device = 0;
};

TEST_F(ScrollDirectionX11, WithoutTheDriversPropertyNothingChangesAndTheLogSaysSoOnce) {
    X11ScrollDirections directions(x);
    for (bool natural : {true, false, true}) {
        EXPECT_FALSE(directions.setNaturalScrolling(PointingDeviceKind::touchpad, natural));
        EXPECT_FALSE(directions.setNaturalScrolling(PointingDeviceKind::mouse, natural));
    }
    EXPECT_EQ(directions.naturalScrolling(PointingDeviceKind::touchpad), std::nullopt);
    EXPECT_EQ(noticeLines("touchpad"), 1);
    EXPECT_EQ(noticeLines("mouse"), 1);
    EXPECT_EQ(natural(), std::nullopt) << "no property was made up";

    // The reset through the service reports the failure the same way.
    install<ScrollDirections>(std::make_shared<X11ScrollDirections>(x));
    EXPECT_FALSE(TrackpadScrollDirection(settings, *world.defaults, *world.distributed,
                                         services().find<ScrollDirections>(), world.notifications.get())
                     .setInverted(false));
}

TEST_F(ScrollDirectionX11, ResetAndInversionOptionsTurnTheDevicesProperty) {
    setProperty(X11ScrollDirections::property, 0);
    install<ScrollDirections>(std::make_shared<X11ScrollDirections>(x));
    auto& directions = service<ScrollDirections>();
    TrackpadScrollDirection direction(settings, *world.defaults, *world.distributed, &directions,
                                      world.notifications.get());

    // A mouse: the reset leaves its wheel as its driver has it; the wheel option turns it and
    // turning the option off gives it back.
    EXPECT_FALSE(direction.setInverted(false)) << "no touchpad here";
    EXPECT_EQ(natural(), 0);
    settings.set(true, Settings::Key::invertMouseWheelEnabled);
    EXPECT_TRUE(naturalBecomes(1));
    EXPECT_EQ(directions.naturalScrolling(PointingDeviceKind::mouse), true);
    settings.set(false, Settings::Key::invertMouseWheelEnabled);
    EXPECT_TRUE(naturalBecomes(0));

    // The same device with the driver's tapping property is a touchpad: the reset switches its
    // natural scrolling on, the touchpad option turns it back, each time the settings change.
    setProperty("libinput Tapping Enabled", 1);
    EXPECT_TRUE(direction.setInverted(false));
    EXPECT_TRUE(naturalBecomes(1));
    settings.set(true, Settings::Key::invertTrackpadScrollEnabled);
    EXPECT_TRUE(naturalBecomes(0));
    EXPECT_TRUE(direction.setInverted(false)) << "the reset keeps the option";
    EXPECT_TRUE(naturalBecomes(0));
    settings.set(false, Settings::Key::invertTrackpadScrollEnabled);
    EXPECT_TRUE(naturalBecomes(1));
    EXPECT_EQ(noticeLines("touchpad"), 1) << "said once, while no touchpad offered it";
}

} // namespace
