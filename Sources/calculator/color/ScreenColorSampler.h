#pragma once
// Takes a colour from any pixel of any screen: an overlay over all screens, the cursor hidden,
// a loupe showing the pixels around the cursor enlarged with the middle one framed and its
// #RRGGBB value. X11 without a compositor cannot read what lies under a window of our own, so the
// screens are frozen in one image before the overlay shows, the overlay shows that image, and
// every sample reads it. Knows nothing of the calculator; it reports through two callbacks.
#include "calculator/color/Color.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace tovrika {

namespace platform {
class ApplicationHost;
class GlobalPointer;
class Screens;
class WindowServer;
} // namespace platform

// What the sampler reads of the window system; each may be absent: no screens or no window server
// freeze nothing, no pointer reads Qt's cursor, no application host leaves the program where it is.
struct ScreenSamplerServices {
    platform::Screens* screens = nullptr;
    platform::WindowServer* windowServer = nullptr;
    platform::GlobalPointer* pointer = nullptr;
    platform::ApplicationHost* app = nullptr;
};

// The magnifier; clicks go through it to the overlay below.
class LoupeView : public QWidget {
    Q_OBJECT
public:
    explicit LoupeView(QWidget* parent = nullptr);
    QImage image;
    QString hex;
    Color centerColor = Color::rgb(0, 0, 0);
    int pixels = 17;

    // The circle's square: the largest square centred in the bounds.
    QRectF circleSquare() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

class ScreenColorSampler;

// The overlay window: shows the frozen screens and takes the mouse and the keys.
class SamplerView : public QWidget {
    Q_OBJECT
public:
    explicit SamplerView(ScreenColorSampler* sampler, const QImage& screens);
    QPointer<ScreenColorSampler> sampler;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QImage screens_;
};

class ScreenColorSampler : public QObject {
    Q_OBJECT
public:
    using Live = std::function<void(const Color& color)>;
    using Done = std::function<void(const std::optional<Color>& color)>;

    explicit ScreenColorSampler(ScreenSamplerServices services, QObject* parent = nullptr);
    ~ScreenColorSampler() override;

    int loupePixels = 17;
    double loupeSize = 132;
    Live onLive;
    Done onDone;
    std::optional<Color> lastColor;

    // Freezes the screens, then shows the overlay and takes a first sample at the cursor.
    void start(Live live, Done done);
    // The pixel under a point (Qt global coordinates); moves the loupe there.
    void sample(const QPointF& globalPoint);
    // The 17 × 17 pixels centred on the pixel under a point (Qt global coordinates); pixels outside the
    // frozen screens are black, so the middle one is always the pixel under the point.
    QImage capture(const QPointF& point) const;
    void confirm();
    void cancel();
    // Ends without calling anything: overlay, grabs and the hidden cursor go.
    void close();

    SamplerView* overlay() const { return overlay_; }
    LoupeView* loupe() const { return loupe_; }
    bool isWaitingForScreens() const { return waiting_; }
    bool cursorHidden() const { return cursorHidden_; }

private:
    void screensFrozen(const QImage& image);
    // The overlay less our own windows, so that they show live through it, plus the loupe.
    void updateMask();
    void finish(const std::optional<Color>& result);
    QPointF cursorGlobal() const;

    const ScreenSamplerServices services_;

    QPointer<SamplerView> overlay_;
    QPointer<LoupeView> loupe_;
    QImage screens_;
    QRectF screensRect_;      // Qt coordinates of the frozen image
    QList<QRect> ownWindows_; // Qt coordinates
    bool waiting_ = false;
    bool cursorHidden_ = false;
};

} // namespace tovrika
