// The site's icon: candidate addresses, what counts as an icon, and the fetch against a loopback site.
#include "webapp/WebAppIcons.h"
#include "app/LoopbackServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

namespace tovrika {
namespace {

QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // Noise keeps the file above the minimum size.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x ^ y) % 256, 255));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

TEST(WebAppIcons, CandidatesSitAtTheSiteRoot) {
    const auto list = WebAppIcons::candidates(QUrl("http://www.example.org:8080/a/b?c=d#e"));
    QStringList got;
    for (const QUrl& u : list)
        got << u.toString();
    EXPECT_EQ(got, (QStringList{"http://www.example.org:8080/apple-touch-icon-180x180.png",
                                "http://www.example.org:8080/apple-touch-icon-precomposed.png",
                                "http://www.example.org:8080/apple-touch-icon.png",
                                "http://www.example.org:8080/favicon.png",
                                "http://www.example.org:8080/favicon.ico"}));
    EXPECT_EQ(WebAppIcons::candidates(QUrl("//example.org/x")).first().toString(),
              "https://example.org/apple-touch-icon-180x180.png");
    EXPECT_TRUE(WebAppIcons::candidates(QUrl("mailto:a@b")).isEmpty());
    EXPECT_TRUE(WebAppIcons::candidates(QUrl()).isEmpty());
}

TEST(WebAppIcons, WhatCountsAsAnIcon) {
    const QByteArray good = png(64, 64);
    ASSERT_GE(good.size(), 201);
    EXPECT_EQ(WebAppIcons::decode(good).size(), QSize(64, 64));
    EXPECT_TRUE(WebAppIcons::decode(good.left(200)).isNull());
    EXPECT_TRUE(WebAppIcons::decode(QByteArray(500, 'x')).isNull());
    EXPECT_TRUE(WebAppIcons::decode("<html>" + QByteArray(400, ' ') + "</html>").isNull());
    // A tiny image whose file is under the minimum is refused even though it decodes.
    QByteArray tiny;
    QBuffer b(&tiny);
    b.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_RGB32).save(&b, "PNG");
    ASSERT_LT(tiny.size(), 201);
    EXPECT_TRUE(WebAppIcons::decode(tiny).isNull());
    // Most sites have only a favicon.ico, told by its content whatever the address says.
    QByteArray ico;
    QBuffer i(&ico);
    i.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImage::fromData(png(32, 32)).save(&i, "ICO"));
    ASSERT_GE(ico.size(), 201);
    EXPECT_EQ(WebAppIcons::decode(ico).size(), QSize(32, 32));
}

struct FetchResult {
    bool done = false;
    QImage image;
    QUrl from;
};

FetchResult fetch(QNetworkAccessManager& network, const QUrl& site) {
    FetchResult result;
    auto* f = new IconFetch(&network, site, [&result](const QImage& image, const QUrl& from) {
        result = {true, image, from};
    });
    f->start();
    QElapsedTimer clock;
    clock.start();
    while (!result.done && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return result;
}

TEST(WebAppIcons, FetchSkipsErrorsShortAndBrokenFiles) {
    test::LoopbackServer server(false);
    QNetworkAccessManager network;
    server.route("/apple-touch-icon-180x180.png", {404, "text/html", "missing"});
    server.route("/apple-touch-icon-precomposed.png", {200, "image/png", png(64, 64).left(150)});
    server.route("/apple-touch-icon.png", {200, "image/png", QByteArray(4000, 'z')});
    server.route("/favicon.png", {200, "image/png", png(48, 32)});
    server.route("/favicon.ico", {200, "image/png", png(16, 16)});
    const FetchResult r = fetch(network, server.url("/inbox?x=1"));
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.image.size(), QSize(48, 32));
    EXPECT_EQ(r.from.path(), "/favicon.png");
    EXPECT_EQ(server.requestsFor("/favicon.ico"), 0);
    EXPECT_EQ(server.requestsFor("/apple-touch-icon.png"), 1);
}

TEST(WebAppIcons, FetchWithoutAnyIconAnswersNull) {
    test::LoopbackServer server(false);
    QNetworkAccessManager network;
    const FetchResult r = fetch(network, server.url("/"));
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.image.isNull());
    EXPECT_EQ(server.requests.size(), 5);
}

} // namespace
} // namespace tovrika
