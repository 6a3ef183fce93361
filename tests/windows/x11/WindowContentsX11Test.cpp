// Previews of real windows through the Composite extension: a covered window shows its own pixels,
// a minimised one its last image, and a changed window is announced instead of polled.
#include "../InstalledWindowsServices.h"
#include "X11Session.h"
#include "app/Settings.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/SimFixture.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/TaskbarThumbnailsPanel.h"
#include "windows/ThumbnailCard.h"

#include <cstdlib>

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
        windows = std::make_shared<X11Windows>(x, screens,
                                               tovrika::platform::service<tovrika::platform::Scheduler>());
        services().install<Screens>(screens);
        services().install<Accessibility>(std::static_pointer_cast<Accessibility>(windows));
        services().install<WindowServer>(std::static_pointer_cast<WindowServer>(windows));
        const WindowsServices s = test::installedWindowsServices();
        thumbnails.emplace(settings, s.windowServer, s.accessibility, s.workspace, s.scheduler, s.processes,
                           s.permissions);
        previewPanel.emplace(settings, *thumbnails, s.workspace, s.scheduler, s.screens, s.permissions,
                             s.defaults, s.accessibility, s.windowServer, s.pointer);
        ASSERT_TRUE(windows->announcesImageChanges()) << "the X server has no Composite and Damage";
    }
    void TearDown() override {
        if (previewPanel) previewPanel->dismiss(false, false);
        SimFixture::TearDown();
    }
    quint32 client(const QString& title, const QString& bundleID, const QString& rgb,
                   const QStringList& options = {}) {
        QProcess* p = session->startClient(title, 400, 300, rgb, options);
        if (!p) return 0;
        const quint32 id = QString::fromLatin1(p->readLine()).trimmed().toUInt(nullptr, 16);
        processes[id] = p;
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
        auto& panel = *previewPanel;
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
    // How many pixels of the image's middle row are near each colour.
    static int countNear(const QImage& image, const QColor& colour) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, image.height() / 2);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++n;
        }
        return n;
    }
    static double aspect(const QImage& image) { return double(image.width()) / image.height(); }

    // Waits for a pattern client's next "painted" line.
    bool painted(quint32 id) {
        QProcess* p = processes[id];
        while (!p->canReadLine())
            if (!p->waitForReadyRead(60000)) return false;
        return p->readLine().trimmed() == "painted";
    }

    std::unique_ptr<X11Session> session;
    std::map<quint32, QProcess*> processes;
    std::shared_ptr<X11Connection> x;
    std::shared_ptr<X11Screens> screens;
    std::shared_ptr<X11Windows> windows;
    Settings settings{*world.defaults, *world.notifications};
    std::optional<TaskbarThumbnails> thumbnails;
    std::optional<TaskbarThumbnailsPanel> previewPanel;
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
    EXPECT_EQ(middle(thumbnails->thumbnailCache().value(covered)), red);
    // The whole frame, decorations included, at its own size.
    const QImage full = imageOf(covered);
    EXPECT_EQ(full.size(), frame.size());
    EXPECT_EQ(middle(full), red);
}

TEST_F(WindowContentsX11, ACoveredWindowThatPaintsItselfPreviewsItsOwnPicture) {
    // No background: the window's pixels are the stripes it draws, and what covers it is all the
    // screen has of it. It takes its time to repaint, as a busy program does.
    const quint32 covered = client("Striped", "com.example.striped", "cc3333", {"pattern", "slow"});
    ASSERT_TRUE(covered);
    windows->setPosition(covered, {200, 150});
    ASSERT_TRUE(
        X11Session::waitFor([&] { return session->frameGeometry(covered).topLeft() == QPoint(200, 150); }));
    ASSERT_TRUE(painted(covered));
    // Covered once painted: nothing exposes it again before its image is read.
    const quint32 cover = client("Cover", "com.example.cover", "33aa33");
    ASSERT_TRUE(cover);
    windows->setPosition(cover, {200, 150});
    windows->raise(cover);
    ASSERT_TRUE(X11Session::waitFor([&] {
        return session->frameGeometry(covered).topLeft() == QPoint(200, 150) &&
               session->frameGeometry(cover).topLeft() == QPoint(200, 150) &&
               windows->activeWindow() == cover;
    }));
    ASSERT_TRUE(until([&] { return middle(screenOver(session->frameGeometry(covered))) == green; }));
    ASSERT_FALSE(windows->contents().watches(covered)) << "covered before its image was first read";

    // The first picture the card shows, and the window's whole image, are stripes of red and white.
    ThumbnailCard* card = previewOf(covered);
    ASSERT_TRUE(card);
    for (const QImage& image : {card->image(), imageOf(covered)}) {
        const int width = image.width();
        EXPECT_EQ(countNear(image, green), 0) << "the cover's pixels";
        EXPECT_GT(countNear(image, red), width / 3);
        EXPECT_GT(countNear(image, Qt::white), width / 3);
    }
}

TEST_F(WindowContentsX11, AWindowResizedThenMinimisedPreviewsItsNewShape) {
    const quint32 id = client("Reshaped", "com.example.reshaped", "cc3333", {"pattern"});
    ASSERT_TRUE(id);
    ThumbnailCard* card = previewOf(id);
    ASSERT_TRUE(card);
    EXPECT_LT(aspect(card->image()), 1.6);
    previewPanel->dismiss(false, false);

    // Resized and minimised with no preview in between.
    windows->setSize(id, {700, 250});
    ASSERT_TRUE(X11Session::waitFor([&] {
        const auto w = windows->window(id);
        return w && w->frame.width() == 700 && w->frame.height() == 250;
    }));
    windows->setMinimized(id, true);
    ASSERT_TRUE(X11Session::waitFor([&] { return windows->window(id) && windows->window(id)->minimized; }));

    card = previewOf(id);
    ASSERT_TRUE(card);
    const QImage kept = imageOf(id); // after the panel's own read, which came first
    ASSERT_FALSE(kept.isNull());
    EXPECT_GT(aspect(kept), 2.4);
    EXPECT_GT(aspect(card->image()), 2.4) << "the card still shows the old shape";
}

TEST_F(WindowContentsX11, AMinimisedWindowShowsItsLastImage) {
    const quint32 id = client("Minimised", "com.example.minimised", "cc3333");
    ASSERT_TRUE(id);
    ThumbnailCard* card = previewOf(id);
    ASSERT_TRUE(card);
    previewPanel->dismiss(false, false);
    EXPECT_TRUE(windows->contents().watches(id));

    windows->setMinimized(id, true);
    ASSERT_TRUE(X11Session::waitFor([&] { return windows->window(id) && windows->window(id)->minimized; }));
    // The state comes before the window manager's animation ends: the frame goes last.
    const quint32 frame = windows->contents().topLevelOf(id);
    ASSERT_TRUE(X11Session::waitFor([&] {
        return session->run("xwininfo", {"-id", QString::number(frame)}).contains("IsUnMapped");
    }));
    // Unmapping is announced, and the next preview reads the kept pixmap again.
    ASSERT_TRUE(until([&] { return thumbnails->isStale(id); }));
    // Minimising unmaps the client inside its frame first, painting the frame's background over
    // it: the last image is the client's own, without decorations.
    const QImage kept = imageOf(id);
    EXPECT_EQ(kept.size(), QSize(400, 300));
    EXPECT_EQ(middle(kept), red);
    EXPECT_EQ(kept.pixelColor(2, 2), red);

    card = previewOf(id);
    ASSERT_TRUE(card);
    EXPECT_EQ(middle(card->image()), red);
    EXPECT_FALSE(thumbnails->isStale(id));
}

TEST_F(WindowContentsX11, AResizedWindowIsAnnouncedAndAShownPreviewFollowsIt) {
    const quint32 id = client("Resized", "com.example.resized", "cc3333");
    ASSERT_TRUE(id);
    ThumbnailCard* card = previewOf(id);
    ASSERT_TRUE(card);
    const QSize before = card->image().size();
    ASSERT_FALSE(previewPanel->refreshPending());

    windows->setSize(id, {700, 250});
    // The new size is announced and read once the refresh interval allows.
    ASSERT_TRUE(until([&] { return previewPanel->refreshPending() || card->image().size() != before; }));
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
