// Previews of real windows through the Composite extension: a covered window shows its own pixels,
// a minimised one its last image, and a changed window is announced instead of polled.
#include "X11Session.h"
#include "app/Settings.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/SimFixture.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/TaskbarThumbnailsPanel.h"
#include "windows/ThumbnailCard.h"

using namespace tovrika;
using namespace tovrika::platform;
using namespace tovrika::platform::x11;
using tovrika::test::X11Session;

namespace {

const QColor red(0xcc, 0x33, 0x33), green(0x33, 0xaa, 0x33);

class WindowContentsX11 : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        session = std::make_unique<X11Session>(true, "1280x800");
        if (!session->started()) GTEST_SKIP() << "no Xvfb with openbox: " << session->error().toStdString();
        x = X11Connection::open(session->display());
        ASSERT_TRUE(x);
        screens = std::make_shared<X11Screens>(x);
        windows = std::make_shared<X11Windows>(x, screens);
        services().install<Screens>(screens);
        services().install<Accessibility>(std::static_pointer_cast<Accessibility>(windows));
        services().install<WindowServer>(std::static_pointer_cast<WindowServer>(windows));
        ASSERT_TRUE(windows->announcesImageChanges()) << "the X server has no Composite and Damage";
    }
    void TearDown() override {
        previewPanel.dismiss(false, false);
        SimFixture::TearDown();
    }
    quint32 client(const QString& title, const QString& bundleID, const QString& rgb) {
        QProcess* p = session->startClient(title, 400, 300, rgb);
        if (!p) return 0;
        const quint32 id = QString::fromLatin1(p->readLine()).trimmed().toUInt(nullptr, 16);
        X11Session::waitFor(
            [&] { return windows->window(id).has_value() && session->frameGeometry(id).isValid(); });
        RunningApplication app;
        app.pid = windows->window(id) ? windows->window(id)->pid : p->processId();
        app.bundleIdentifier = bundleID;
        app.name = title;
        world.workspace->launch(app);
        return id;
    }
    qint64 pidOf(quint32 id) { return windows->window(id)->pid; }
    // Runs the main queue until the condition holds.
    bool until(const std::function<bool()>& condition) {
        return X11Session::waitFor([&] {
            scheduler().runPending();
            return condition();
        });
    }
    QImage imageOf(quint32 id) {
        QImage out;
        bool done = false;
        windows->windowImage(id, [&](const QImage& image) {
            out = image;
            done = true;
        });
        until([&] { return done; });
        return out;
    }
    QImage screenOver(const QRect& rect) {
        QImage out;
        bool done = false;
        windows->screenImage(QRectF(rect), [&](const QImage& image) {
            out = image;
            done = true;
        });
        until([&] { return done; });
        return out;
    }
    // Opens the preview panel of an application and waits for its first card's window image.
    ThumbnailCard* previewOf(quint32 id) {
        auto& panel = previewPanel;
        // A button at the bottom left of this 800-high screen.
        panel.mouseMoved({20, 780}, TaskbarThumbnailsPanel::IconHover{pidOf(id), QRectF(0, 760, 44, 40)},
                         true);
        scheduler().advance(TaskbarThumbnailsPanel::showDelay);
        if (panel.cards().size() != 1) return nullptr;
        ThumbnailCard* card = panel.cards().first();
        until([&] { return !card->placeholder(); });
        return card;
    }
    static QColor middle(const QImage& image) {
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    std::unique_ptr<X11Session> session;
    std::shared_ptr<X11Connection> x;
    std::shared_ptr<X11Screens> screens;
    std::shared_ptr<X11Windows> windows;
    Settings settings{*world.defaults};
    TaskbarThumbnails thumbnails{settings};
    TaskbarThumbnailsPanel previewPanel{settings, thumbnails};
};

TEST_F(WindowContentsX11, ACoveredWindowsPreviewShowsItsOwnPixels) {
    const quint32 covered = client("Covered", "com.example.covered", "cc3333");
    const quint32 cover = client("Cover", "com.example.cover", "33aa33");
    ASSERT_TRUE(covered && cover);
    // The green window exactly over the red one, in front.
    for (quint32 id : {covered, cover})
        windows->setPosition(id, {200, 150});
    windows->raise(cover);
    const QRect frame = session->frameGeometry(covered);
    ASSERT_TRUE(X11Session::waitFor([&] {
        return session->frameGeometry(covered).topLeft() == QPoint(200, 150) &&
               session->frameGeometry(cover).topLeft() == QPoint(200, 150) &&
               windows->activeWindow() == cover;
    }));
    // What the screen shows there is the cover.
    ASSERT_TRUE(until([&] { return middle(screenOver(session->frameGeometry(covered))) == green; }));

    ThumbnailCard* card = previewOf(covered);
    ASSERT_TRUE(card);
    EXPECT_EQ(middle(card->image()), red);
    EXPECT_EQ(middle(thumbnails.thumbnailCache().value(covered)), red);
    // The whole frame, decorations included, at its own size.
    const QImage full = imageOf(covered);
    EXPECT_EQ(full.size(), frame.size());
    EXPECT_EQ(middle(full), red);
}

TEST_F(WindowContentsX11, AMinimisedWindowShowsItsLastImage) {
    const quint32 id = client("Minimised", "com.example.minimised", "cc3333");
    ASSERT_TRUE(id);
    ThumbnailCard* card = previewOf(id);
    ASSERT_TRUE(card);
    previewPanel.dismiss(false, false);
    EXPECT_TRUE(windows->contents().watches(id));

    windows->setMinimized(id, true);
    ASSERT_TRUE(X11Session::waitFor([&] { return windows->window(id) && windows->window(id)->minimized; }));
    // Unmapping is announced, and the next preview reads the kept pixmap again.
    ASSERT_TRUE(until([&] { return thumbnails.isStale(id); }));
    // Minimising unmaps the client inside its frame first, painting the frame's background over
    // it: the last image is the client's own, without decorations.
    const QImage kept = imageOf(id);
    EXPECT_EQ(kept.size(), QSize(400, 300));
    EXPECT_EQ(middle(kept), red);
    EXPECT_EQ(kept.pixelColor(2, 2), red);

    card = previewOf(id);
    ASSERT_TRUE(card);
    EXPECT_EQ(middle(card->image()), red);
    EXPECT_FALSE(thumbnails.isStale(id));
}

TEST_F(WindowContentsX11, AResizedWindowIsAnnouncedAndAShownPreviewFollowsIt) {
    const quint32 id = client("Resized", "com.example.resized", "cc3333");
    ASSERT_TRUE(id);
    ThumbnailCard* card = previewOf(id);
    ASSERT_TRUE(card);
    const QSize before = card->image().size();
    ASSERT_FALSE(previewPanel.refreshPending());

    windows->setSize(id, {700, 250});
    // The new size is announced and read once the refresh interval allows.
    ASSERT_TRUE(until([&] { return previewPanel.refreshPending() || card->image().size() != before; }));
    ASSERT_TRUE(until([&] {
        scheduler().advance(0.1); // the refresh waits out the rest of its interval
        return card->image().size() != before;
    }));
    const QSize frame = session->frameGeometry(id).size();
    const QImage thumb = card->image();
    EXPECT_NEAR(double(thumb.width()) / thumb.height(), double(frame.width()) / frame.height(), 0.05);
    EXPECT_EQ(middle(thumb), red);

    // Forgetting the window drops its pixmap and stops the announcements.
    windows->forgetWindowImage(id);
    EXPECT_FALSE(windows->contents().watches(id));
    EXPECT_EQ(windows->contents().watchedCount(), 0);
}

} // namespace
