#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the rate services' tests: canned answers by path, with
// answers that are held back until the test releases them, error statuses and dropped connections.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace tovrika::test {

class LoopbackHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool hold = false;    // wait for release()
        bool dropped = false; // close the connection without an answer
    };

    LoopbackHttpServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readRequest(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
    }

    bool listening() const { return server_.isListening(); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    // The answer for a path with its query; unknown paths get 404.
    void answer(const QString& pathAndQuery, Answer a) { answers_[pathAndQuery] = std::move(a); }
    const QStringList& requests() const { return requests_; }
    int held() const { return int(held_.size()); }
    // Sends the held answers to requests of this path (all of them when empty).
    void release(const QString& pathAndQuery = {}) {
        for (auto it = held_.begin(); it != held_.end();) {
            if (pathAndQuery.isEmpty() || it->path == pathAndQuery) {
                if (it->socket) send(it->socket, it->answer);
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Held {
        QPointer<QTcpSocket> socket;
        QString path;
        Answer answer;
    };

    void readRequest(QTcpSocket* s) {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> line = buf.left(buf.indexOf("\r\n")).split(' ');
        buffers_.remove(s);
        const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
        requests_ << path;
        Answer a = answers_.value(path, Answer{404, "not found", false, false});
        if (a.hold) {
            held_.push_back({s, path, a});
            return;
        }
        send(s, a);
    }

    static void send(QTcpSocket* s, const Answer& a) {
        if (!a.dropped) {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) +
                              " X\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                              "\r\nConnection: close\r\n\r\n";
            s->write(head + a.body);
        }
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QString, Answer> answers_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    QList<Held> held_;
    QStringList requests_;
};

// Runs the event loop until the condition holds or five seconds pass.
inline bool waitUntil(const std::function<bool()>& condition, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace tovrika::test
