#pragma once
// A model hub on 127.0.0.1 for the download tests: fixed answers per path, optionally sent slowly.
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tovrika::test {

class LoopbackHub : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        int chunkDelayMs = 0; // > 0: the body goes out in 4 pieces with this pause between them
        bool stall = false;   // headers only, then nothing
    };

    LoopbackHub() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }
    QString address() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void set(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
    QStringList requested;

private:
    void serve(QTcpSocket* socket) {
        buffers_[socket] += socket->readAll();
        const QByteArray& request = buffers_[socket];
        if (!request.contains("\r\n\r\n")) return;
        const QByteArray path = request.split(' ').value(1);
        buffers_.remove(socket);
        requested << QString::fromUtf8(path);
        const Answer answer = answers_.value(QString::fromUtf8(path), Answer{404, "<html>Not Found</html>"});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                          " X\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        socket->write(head);
        if (answer.stall) return;
        if (answer.chunkDelayMs <= 0) {
            socket->write(answer.body);
            socket->disconnectFromHost();
            return;
        }
        const qsizetype piece = std::max<qsizetype>(1, answer.body.size() / 4);
        for (int i = 0; i * piece < answer.body.size(); ++i) {
            const QByteArray part = answer.body.mid(i * piece, i == 3 ? -1 : piece);
            QTimer::singleShot(answer.chunkDelayMs * (i + 1), socket,
                               [socket, part, last = (i + 1) * piece >= answer.body.size() || i == 3] {
                                   socket->write(part);
                                   if (last) socket->disconnectFromHost();
                               });
            if (i == 3) break;
        }
    }
    QTcpServer server_;
    QHash<QString, Answer> answers_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

} // namespace tovrika::test
