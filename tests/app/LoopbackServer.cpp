#include "app/LoopbackServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <stdexcept>
#include <utility>

namespace tovrika::test {

const TestCertificate& TestCertificate::shared() {
    static const TestCertificate made = [] {
        QTemporaryDir dir;
        const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                                  "-out", cert});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl could not make the test certificate");
        QFile c(cert), k(key);
        c.open(QIODevice::ReadOnly);
        k.open(QIODevice::ReadOnly);
        TestCertificate out;
        out.certificate = QSslCertificate(c.readAll(), QSsl::Pem);
        out.key = QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem);
        if (out.certificate.isNull() || out.key.isNull())
            throw std::runtime_error("unreadable test certificate");
        return out;
    }();
    return made;
}

LoopbackServer::LoopbackServer(bool tls) : tls_(tls) {
    if (!listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen on 127.0.0.1");
}

LoopbackServer::~LoopbackServer() {
    close();
}

QString LoopbackServer::base() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? "https" : "http").arg(serverPort());
}

QUrl LoopbackServer::url(const QString& path) const {
    return QUrl(base() + path);
}

int LoopbackServer::requestsFor(const QString& path) const {
    int n = 0;
    for (const ServedRequest& r : requests)
        n += r.path == path;
    return n;
}

void LoopbackServer::incomingConnection(qintptr handle) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        buffers_.remove(socket);
        socket->deleteLater();
    });
    if (tls_) {
        const TestCertificate& c = TestCertificate::shared();
        socket->setLocalCertificate(c.certificate);
        socket->setPrivateKey(c.key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone); // the server asks no client certificate
        socket->startServerEncryption();
    }
}

void LoopbackServer::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        ServedRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = QString::fromLatin1(first.value(1));
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            request.headers[name] = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length") length = request.headers[name].toLongLong();
        }
        if (buffer.size() < end + 4 + length) return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        requests.append(request);
        answer(socket, request);
    }
}

void LoopbackServer::answer(QTcpSocket* socket, const ServedRequest& request) {
    const ServedResponse r =
        routes_.value(request.path, ServedResponse{404, "text/html", "<html>Not found</html>"});
    if (r.hang) {
        held_.append({QPointer<QTcpSocket>(socket), request});
        return;
    }
    if (r.closeWithoutAnswer) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: " + r.contentType + "\r\n";
    if (r.contentLength)
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    else
        head += "Connection: close\r\n";
    head += "\r\n";
    if (r.bodyBytesThenHang >= 0) {
        socket->write(head + r.body.left(r.bodyBytesThenHang));
        return;
    }
    socket->write(head + r.body);
    if (!r.contentLength) socket->disconnectFromHost();
}

void LoopbackServer::release() {
    const auto held = std::exchange(held_, {});
    for (const auto& [socket, request] : held)
        if (socket) answer(socket, request);
}

TrustTestCertificate::TrustTestCertificate() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    saved_ = config.caCertificates();
    config.addCaCertificate(TestCertificate::shared().certificate);
    QSslConfiguration::setDefaultConfiguration(config);
}

TrustTestCertificate::~TrustTestCertificate() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(saved_);
    QSslConfiguration::setDefaultConfiguration(config);
}

} // namespace tovrika::test
