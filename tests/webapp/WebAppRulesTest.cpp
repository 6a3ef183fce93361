// The content rule list, its store, the permission decisions and page zoom.
#include "webapp/WebAppContentRules.h"
#include "webapp/WebAppPolicy.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tovrika {
namespace {

TEST(ContentRules, BuiltInListEncodesAsContentBlockerJson) {
    const QJsonDocument doc = QJsonDocument::fromJson(ContentRules::builtInJson());
    ASSERT_TRUE(doc.isArray());
    const QJsonArray rules = doc.array();
    ASSERT_EQ(rules.size(), 29);
    for (int i = 0; i < 28; ++i) {
        const QJsonObject rule = rules[i].toObject();
        EXPECT_EQ(rule.keys(), (QStringList{"action", "trigger"}));
        EXPECT_EQ(rule["trigger"].toObject().keys(), QStringList{"url-filter"});
        EXPECT_EQ(rule["action"].toObject(), (QJsonObject{{"type", "block"}}));
    }
    const QJsonObject last = rules[28].toObject()["action"].toObject();
    EXPECT_EQ(last["type"].toString(), "css-display-none");
    EXPECT_EQ(last["selector"].toString().split(", ").size(), 15);
}

TEST(ContentRules, CompiledListBlocksAdServersOnly) {
    const auto rules = ContentRules::compile(ContentRules::builtInJson());
    ASSERT_TRUE(rules.has_value());
    EXPECT_EQ(rules->block.size(), 28);
    struct Case {
        const char* url;
        bool blocked;
    };
    const Case cases[] = {
        {"https://doubleclick.net/x.js", true},
        {"https://ad.doubleclick.net:8443/banner.png", true},
        {"http://stats.g.DOUBLECLICK.net/", true},
        {"https://www.google-analytics.com/analytics.js", true},
        {"https://mc.yandex.ru/metrika/tag.js", true},
        {"https://static.hotjar.com", true},
        {"https://notdoubleclick.net/x.js", false},
        {"https://doubleclick.net.example.org/x.js", false},
        {"https://example.org/doubleclick.net/x.js", false},
        {"https://example.org/?ref=googlesyndication.com", false},
        {"https://yandex.ru/maps", false},
        {"http://127.0.0.1:8080/ads/banner.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(rules->blocks(QUrl(c.url)), c.blocked);
    }
    const QString css = rules->styleSheetFor(QUrl("https://example.org/"));
    EXPECT_TRUE(css.startsWith(".adsbygoogle, ")) << css.toStdString();
    EXPECT_TRUE(css.endsWith("{ display: none !important; }"));
}

TEST(ContentRules, MalformedListsDoNotCompile) {
    const char* lists[] = {
        "not json",
        "{}",
        R"([{"trigger":{"url-filter":"(unclosed"},"action":{"type":"block"}}])",
        R"([{"trigger":{"url-filter":""},"action":{"type":"block"}}])",
        R"([{"trigger":{"url-filter":".*"},"action":{"type":"redirect"}}])",
        R"([{"trigger":{"url-filter":".*"},"action":{"type":"css-display-none","selector":"a} body{display:none"}}])",
        R"([{"trigger":{"url-filter":".*"},"action":{"type":"css-display-none","selector":""}}])",
    };
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        QString error;
        EXPECT_FALSE(ContentRules::compile(list, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ContentRuleStore, CompilesOnceAndRefreshesWhenTheRulesChange) {
    QTemporaryDir tmp;
    ContentRuleStore store(tmp.path());
    bool compiled = false;
    ASSERT_TRUE(store.load(ContentRules::builtInJson(), &compiled).has_value());
    EXPECT_TRUE(compiled);

    // The next launch uses what is stored: a stored list changed behind the store's back shows through.
    QFile file(store.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QByteArray marker =
        R"([{"trigger":{"url-filter":"^https?://marker\\.example/"},"action":{"type":"block"}}])";
    entry["rules"] = QString::fromUtf8(marker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(entry).toJson());
    file.close();
    auto reused = store.load(ContentRules::builtInJson(), &compiled);
    ASSERT_TRUE(reused.has_value());
    EXPECT_FALSE(compiled);
    EXPECT_TRUE(reused->blocks(QUrl("https://marker.example/")));

    // A build with other rules does not take the stored list for its own.
    const QByteArray newer =
        R"([{"trigger":{"url-filter":"^https?://newer\\.example/"},"action":{"type":"block"}}])";
    auto refreshed = store.load(newer, &compiled);
    ASSERT_TRUE(refreshed.has_value());
    EXPECT_TRUE(compiled);
    EXPECT_TRUE(refreshed->blocks(QUrl("https://newer.example/")));
    EXPECT_FALSE(refreshed->blocks(QUrl("https://marker.example/")));
    ASSERT_TRUE(store.load(newer, &compiled).has_value());
    EXPECT_FALSE(compiled);

    // A list that does not compile leaves blocking off.
    EXPECT_FALSE(store.load("[{]", &compiled).has_value());
}

TEST(WebAppPolicy, PermissionsGoToTheSiteOnly) {
    const QUrl site("https://mail.example.org/inbox");
    using F = WebFeature;
    using L = LocationAuthorization;
    using D = PermissionDecision;
    struct Case {
        F feature;
        const char* origin;
        L location;
        D decision;
    };
    const Case cases[] = {
        {F::notifications, "https://mail.example.org", L::notDetermined, D::grant},
        {F::notifications, "https://mail.example.org:443/", L::notDetermined, D::grant},
        {F::notifications, "https://ads.example.net", L::notDetermined, D::deny},
        {F::notifications, "https://evil.mail.example.org", L::notDetermined, D::deny},
        {F::notifications, "http://mail.example.org", L::notDetermined, D::deny},
        {F::notifications, "https://mail.example.org:8443", L::notDetermined, D::deny},
        {F::notifications, "", L::notDetermined, D::deny},
        {F::geolocation, "https://mail.example.org", L::whenInUse, D::grant},
        {F::geolocation, "https://mail.example.org", L::always, D::grant},
        {F::geolocation, "https://mail.example.org", L::notDetermined, D::askUser},
        {F::geolocation, "https://mail.example.org", L::denied, D::deny},
        {F::geolocation, "https://mail.example.org", L::restricted, D::deny},
        {F::geolocation, "https://maps.example.net", L::always, D::deny},
        {F::camera, "https://mail.example.org", L::always, D::askUser},
        {F::microphone, "https://MAIL.example.org", L::always, D::askUser},
        {F::cameraAndMicrophone, "https://mail.example.org", L::always, D::askUser},
        {F::camera, "https://embed.example.net", L::always, D::deny},
        {F::other, "https://mail.example.org", L::always, D::deny},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + " feature " + std::to_string(int(c.feature)) + " location " +
                     std::to_string(int(c.location)));
        EXPECT_EQ(WebAppPolicy::decide(c.feature, QUrl(c.origin), site, c.location), c.decision);
    }
}

TEST(WebAppPolicy, ZoomIsClampedAndStepped) {
    const std::pair<double, double> start[] = {{5.0, 3.0}, {0.2, 0.5},  {1.3, 1.3},
                                               {0.0, 1.0}, {-2.0, 1.0}, {NAN, 1.0}};
    for (const auto& [stored, applied] : start)
        EXPECT_DOUBLE_EQ(WebAppPolicy::startZoom(stored), applied) << stored;
    struct Step {
        double from;
        int direction;
        double to;
    };
    const Step steps[] = {{1.0, +1, 1.1}, {1.0, -1, 0.9},  {3.0, +1, 3.0},         {2.95, +1, 3.0},
                          {0.5, -1, 0.5}, {0.55, -1, 0.5}, {1.2000000001, +1, 1.3}};
    for (const Step& s : steps)
        EXPECT_DOUBLE_EQ(WebAppPolicy::steppedZoom(s.from, s.direction), s.to) << s.from;
}

// The frame the window manager adds must stay inside the work area, on small screens too.
TEST(WebAppPolicy, StartGeometryKeepsTheFrameInsideTheWorkArea) {
    const QMargins frame(8, 40, 8, 8);
    const QRect areas[] = {
        {0, 0, 1920, 1080}, {0, 0, 1280, 760}, {0, 0, 1024, 768}, {1920, 30, 1280, 800}, {0, 0, 800, 600}};
    for (const QRect& area : areas) {
        SCOPED_TRACE(QString("%1,%2 %3x%4")
                         .arg(area.x())
                         .arg(area.y())
                         .arg(area.width())
                         .arg(area.height())
                         .toStdString());
        const QRect content = WebAppPolicy::startGeometry(area);
        const QRect outer = content.marginsAdded(frame);
        EXPECT_TRUE(area.contains(outer)) << outer.y();
        EXPECT_LE(content.width(), 1200);
        EXPECT_LE(content.height(), 800);
        // Centred, give or take the rounding of a half pixel.
        EXPECT_LE(std::abs((outer.left() - area.left()) - (area.right() - outer.right())), 1);
        EXPECT_LE(std::abs((outer.top() - area.top()) - (area.bottom() - outer.bottom())), 1);
    }
    // Where it fits, the window keeps its full size.
    EXPECT_EQ(WebAppPolicy::startGeometry({0, 0, 1920, 1080}).size(), QSize(1200, 800));
}

} // namespace
} // namespace tovrika
