#include "help/FeedbackClient.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "updates/UpdateFeed.h"
#include "updates/UpdateNetwork.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <memory>

namespace tovrika {

QString FeedbackClient::Failure::message() const {
    if (!code)
        return tr("Cannot reach the server at %1. Check your internet connection and try again.")
            .arg(address);
    if (*code == QLatin1String("bad_email")) return tr("Check the e-mail address.");
    return tr("The server did not accept the message. Please try again later.");
}

QVariantMap FeedbackClient::requestBody(const platform::Bundle* bundle, const QString& email,
                                        const QString& message) {
    QString version = QStringLiteral("?");
    if (bundle) {
        auto info = bundle->infoDictionary();
        QVariant v = info ? info->value(QStringLiteral("CFBundleShortVersionString")) : QVariant();
        if (v.typeId() == QMetaType::QString) version = v.toString();
    }
    return {
        {QStringLiteral("email"), trimSpacesAndTabs(email)},
        {QStringLiteral("message"), message.trimmed()},
        {QStringLiteral("version"), version},
        {QStringLiteral("machine"), machineIdentifier()},
        {QStringLiteral("os"), QSysInfo::prettyProductName()},
    };
}

std::optional<FeedbackClient::Failure> FeedbackClient::decide(int httpStatus, const QByteArray& body) {
    if (httpStatus == 0 || body.isEmpty()) return Failure{};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return Failure{};
    const QJsonValue code = doc.object().value(QStringLiteral("error"));
    if (code.isString()) return Failure{code.toString(), {}};
    // A JSON body alone is no proof the message was stored: the server must also say so by status.
    if (httpStatus < 200 || httpStatus > 299) return Failure{QStringLiteral("http_%1").arg(httpStatus), {}};
    return std::nullopt;
}

QString FeedbackClient::machineIdentifier() {
    // The raw machine id is meant to stay on the machine; an application-keyed hash of it is as
    // stable and cannot be matched with other programs' reports.
    QByteArray source = QSysInfo::machineUniqueId();
    if (source.isEmpty()) source = QSysInfo::machineHostName().toUtf8();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayLiteral("tovrika-feedback\n"));
    hash.addData(source);
    return QString::fromLatin1(hash.result().toHex().left(32));
}

void FeedbackClient::sendFeedback(UpdateNetwork& network, const FeedbackServices& services,
                                  const QString& email, const QString& message, Completion completion) {
    platform::Scheduler& scheduler = services.scheduler;
    const platform::Defaults* defaults = services.defaults;
    const QUrl url = UpdateFeed::address(defaults, QStringLiteral("/api/feedback"));
    if (!url.isValid()) {
        scheduler.async([completion, defaults] {
            completion(Failure{std::nullopt, UpdateFeed::serverAddress(defaults)});
        });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body =
        QJsonDocument(QJsonObject::fromVariantMap(requestBody(services.bundle, email, message)))
            .toJson(QJsonDocument::Compact);
    network.send(
        request, UpdateNetwork::Method::post, body, timeoutSeconds,
        [completion, address = UpdateFeed::serverAddress(defaults)](const UpdateNetwork::Reply& reply) {
            auto failure = decide(reply.httpStatus, reply.body);
            if (failure) failure->address = address;
            completion(failure);
        });
}

} // namespace tovrika
