#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network tests, plain or TLS with a certificate made
// at test time that only this test process trusts. It runs on the test's own event loop.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <memory>

class QTcpSocket;

namespace tovrika::test {

struct ServedRequest {
    QByteArray method;
    QString path;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

struct ServedResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    bool contentLength = true; // without it the body ends when the connection closes
    bool hang = false;         // hold the request until release(), or forever
    bool closeWithoutAnswer = false;
    int bodyBytesThenHang = -1; // send this much of the body with its full length, then stall
};

// The certificate and key of 127.0.0.1, made once per process with openssl.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    static const TestCertificate& shared();
};

class LoopbackServer : public QTcpServer {
public:
    explicit LoopbackServer(bool tls);
    ~LoopbackServer() override;

    // The address of `path` on this server ("https://127.0.0.1:port/path").
    QUrl url(const QString& path) const;
    QString base() const;
    void route(const QString& path, ServedResponse response) { routes_[path] = std::move(response); }
    QList<ServedRequest> requests;
    int requestsFor(const QString& path) const;
    // Answers the held requests with what their paths serve now.
    void release();

protected:
    void incomingConnection(qintptr handle) override;

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ServedRequest& request);

    bool tls_;
    QHash<QString, ServedResponse> routes_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<std::pair<QPointer<QTcpSocket>, ServedRequest>> held_;
};

// Makes this process trust the test certificate (and nothing is turned off); undone on destruction.
class TrustTestCertificate {
public:
    TrustTestCertificate();
    ~TrustTestCertificate();

private:
    QList<QSslCertificate> saved_;
};

} // namespace tovrika::test
