#include "help/FeedbackClient.h"
#include "updates/UpdatesFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace tovrika;

TEST(FeedbackReply, ByStatusAndBody) {
    const QString noConnection = FeedbackClient::Failure{}.message();
    const QString badEmail = "Check the e-mail address.";
    const QString rejected = FeedbackClient::Failure{QString("other"), {}}.message();
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        std::optional<QString> message; // none: success
    } cases[] = {
        {"empty object, 200", 200, "{}", std::nullopt},
        {"other members, 201", 201, R"({"ok":true})", std::nullopt},
        {"empty object, 500", 500, "{}", rejected}, // a failure must not read as sent
        {"empty object, 302", 302, "{}", rejected},
        {"bad e-mail, 400", 400, R"({"error":"bad_email"})", badEmail},
        {"bad e-mail, 200", 200, R"({"error":"bad_email"})", badEmail},
        {"other code", 200, R"({"error":"rate_limited"})", rejected},
        {"error not a string", 200, R"({"error":5})", std::nullopt},
        {"HTML error page", 502, "<html><h1>Bad Gateway</h1></html>", noConnection},
        {"HTML with 200", 200, "<html>ok</html>", noConnection},
        {"JSON array", 200, "[]", noConnection},
        {"no body", 200, "", noConnection},
        {"no reply", 0, "", noConnection},
    };
    for (const Case& c : cases) {
        auto failure = FeedbackClient::decide(c.status, c.body);
        ASSERT_EQ(failure.has_value(), c.message.has_value()) << c.name;
        if (failure) {
            EXPECT_EQ(failure->message(), *c.message) << c.name;
        }
    }
    EXPECT_NE(noConnection, rejected);
}

class FeedbackClientTest : public test::UpdatesFixture {
protected:
    std::optional<std::optional<FeedbackClient::Failure>> send(const QString& email, const QString& message) {
        std::optional<std::optional<FeedbackClient::Failure>> result;
        int calls = 0;
        FeedbackClient::sendFeedback(network, {scheduler(), world.bundle.get(), world.defaults.get()}, email,
                                     message, [&](std::optional<FeedbackClient::Failure> f) {
                                         result = f;
                                         ++calls;
                                     });
        EXPECT_FALSE(result) << "the completion runs on a later main-queue turn";
        pumpUntil([&] { return result.has_value(); });
        settle(100);
        EXPECT_LE(calls, 1);
        return result;
    }
};

TEST_F(FeedbackClientTest, PostsTheTrimmedFormAsJson) {
    server->route("/api/feedback", {200, "application/json", "{}"});
    auto result = send("  me@example.org\t", "\n  The clock is wrong.\n\n");
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    ASSERT_EQ(server->requests.size(), 1);
    const test::ServedRequest& r = server->requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.headers.value("content-type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(body.value("email").toString(), "me@example.org");
    EXPECT_EQ(body.value("message").toString(), "The clock is wrong.");
    EXPECT_EQ(body.value("version").toString(), "1.4");
    EXPECT_EQ(body.value("os").toString(), QSysInfo::prettyProductName());
    const QString machine = body.value("machine").toString();
    EXPECT_EQ(machine.size(), 32);
    EXPECT_EQ(machine, FeedbackClient::machineIdentifier());
    EXPECT_FALSE(machine.contains(QString::fromLatin1(QSysInfo::machineUniqueId())));
    for (const QString& key : body.keys())
        EXPECT_TRUE(body.value(key).isString()) << key.toStdString();
}

TEST_F(FeedbackClientTest, EmailKeepsInnerLineBreaksAndVersionFallsBack) {
    server->route("/api/feedback", {200, "application/json", "{}"});
    world.bundle->set("/Applications/Tovrika.app", QVariantMap{{"CFBundleShortVersionString", 3}});
    send(" a@b\n ", "x");
    ASSERT_EQ(server->requests.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server->requests[0].body).object();
    EXPECT_EQ(body.value("email").toString(), "a@b\n");
    EXPECT_EQ(body.value("version").toString(), "?");
}

TEST_F(FeedbackClientTest, ServerRepliesDecideTheResult) {
    const QString unreachable =
        FeedbackClient::Failure{std::nullopt, UpdateFeed::serverAddress(world.defaults.get())}.message();
    struct Case {
        const char* name;
        test::ServedResponse response;
        bool success;
        QString message;
    } cases[] = {
        // A reply that is no answer is told like no reply, naming the server that was asked.
        {"500 with {}",
         {500, "application/json", "{}"},
         false,
         "The server did not accept the message. Please try again later."},
        {"bad e-mail",
         {422, "application/json", R"({"error":"bad_email"})"},
         false,
         "Check the e-mail address."},
        {"HTML page", {503, "text/html", "<html>down</html>"}, false, unreachable},
        {"closed", {200, "", "", true, false, true}, false, unreachable},
        {"no length", {200, "application/json", R"({"id":7})", false}, true, {}},
    };
    for (const Case& c : cases) {
        server->route("/api/feedback", c.response);
        auto result = send("", "hello");
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(!result->has_value(), c.success) << c.name;
        if (result->has_value()) {
            EXPECT_EQ((*result)->message(), c.message) << c.name;
        }
    }
}

TEST_F(FeedbackClientTest, SlowServerTimesOutAfterTwentySecondsOfTheClock) {
    server->route("/api/feedback", {200, "application/json", "{}", true, true});
    std::optional<std::optional<FeedbackClient::Failure>> result;
    FeedbackClient::sendFeedback(network, {scheduler(), world.bundle.get(), world.defaults.get()}, "",
                                 "hello", [&](auto f) { result = f; });
    ASSERT_TRUE(pumpUntil([&] { return server->requestsFor("/api/feedback") == 1; }));
    scheduler().advance(19.5);
    settle(100);
    EXPECT_FALSE(result);
    scheduler().advance(0.6);
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_FALSE((*result)->code);
}

TEST_F(FeedbackClientTest, NoUsableAddressFailsWithoutSending) {
    world.defaults->set(UpdateFeed::serverAddressKey, QString("mailto:me@example.org"));
    auto result = send("", "hello");
    ASSERT_TRUE(result && result->has_value());
    EXPECT_FALSE((*result)->code);
    EXPECT_EQ(
        (*result)->message(),
        "Cannot reach the server at mailto:me@example.org. Check your internet connection and try again.");
    EXPECT_TRUE(server->requests.isEmpty());
}

TEST_F(FeedbackClientTest, AnUnreachableServerIsNamedInTheMessage) {
    world.defaults->set(UpdateFeed::serverAddressKey, QString("https://127.0.0.1:1")); // nothing listens
    auto result = send("", "hello");
    ASSERT_TRUE(result && result->has_value());
    EXPECT_FALSE((*result)->code);
    EXPECT_EQ(
        (*result)->message(),
        "Cannot reach the server at https://127.0.0.1:1. Check your internet connection and try again.");
}
