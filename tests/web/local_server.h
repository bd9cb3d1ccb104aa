#pragma once
// A web server on 127.0.0.1 inside the test process, answering from a table of recorded answers, so that no
// test ever reaches the internet. It can also misbehave the ways real servers do (cut a body, drip it, never
// answer, send more than any cap) and play a proxy that wants a password. It keeps every request it was sent
// and counts how many it was serving at once.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korva::test {

inline QCoreApplication& networkApplication() {
    static int argc = 1;
    static char name[] = "web_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return *app;
}

struct Answer {
    enum class Mode { Whole, Cut, Drip, Silent, Endless } mode = Mode::Whole;
    int status = 200;
    std::string reason = "OK";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0;   // before the answer starts
};

inline Answer ok(std::string body) {
    Answer a;
    a.body = std::move(body);
    return a;
}
inline Answer status(int code, std::string reason, std::string body = {}) {
    Answer a;
    a.status = code;
    a.reason = std::move(reason);
    a.body = std::move(body);
    return a;
}

class LocalServer : public QObject {
public:
    using Route = std::function<Answer(const std::string& target)>;

    LocalServer() {
        networkApplication();
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) accept(socket);
        });
    }
    quint16 port() const { return server_.serverPort(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port()); }
    void route(Route route) { route_ = std::move(route); }

    std::vector<std::string> requests;      // the raw request heads, in order of arrival
    std::vector<qint64> arrivals;           // msecs since the server started
    int busy = 0;
    int mostBusy = 0;

private:
    void accept(QTcpSocket* socket) {
        socket->setParent(this);
        auto buffer = std::make_shared<std::string>();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll().toStdString());
            const size_t end = buffer->find("\r\n\r\n");
            if (end == std::string::npos || buffer->empty()) return;
            const std::string head = buffer->substr(0, end);
            buffer->clear();
            buffer->push_back('\x01');   // one request per connection
            requests.push_back(head);
            arrivals.push_back(clock_.elapsed());
            const size_t first = head.find(' ');
            const size_t second = head.find(' ', first + 1);
            const std::string target = head.substr(first + 1, second - first - 1);
            mostBusy = std::max(mostBusy, ++busy);
            const Answer answer = route_ ? route_(target) : status(404, "Not Found");
            QTimer::singleShot(answer.delayMs, socket, [this, socket, answer] { respond(socket, answer); });
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void done(QTcpSocket* socket) {
        --busy;
        socket->disconnectFromHost();
    }

    void respond(QTcpSocket* socket, const Answer& answer) {
        if (answer.mode == Answer::Mode::Silent) {
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { --busy; });
            return;
        }
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
        for (const auto& [key, value] : answer.headers) head += key + ": " + value + "\r\n";
        const bool unbounded = answer.mode == Answer::Mode::Drip || answer.mode == Answer::Mode::Endless;
        const size_t length = answer.mode == Answer::Mode::Cut ? answer.body.size() * 2 : answer.body.size();
        if (!unbounded) head += "Content-Length: " + std::to_string(length) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head.data(), static_cast<qint64>(head.size()));
        if (!unbounded) {
            socket->write(answer.body.data(), static_cast<qint64>(answer.body.size()));
            if (answer.mode == Answer::Mode::Cut) {
                socket->flush();
                --busy;
                socket->abort();
                return;
            }
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                if (socket->bytesToWrite() == 0) done(socket);
            });
            return;
        }
        // A drip sends a byte every 50 ms for ever; an endless body sends 1 MiB chunks as fast as it can.
        auto* timer = new QTimer(socket);
        const bool drip = answer.mode == Answer::Mode::Drip;
        timer->setInterval(drip ? 50 : 0);
        QPointer<QTcpSocket> guarded(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [guarded, drip] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
            if (drip) guarded->write("x", 1);
            else if (guarded->bytesToWrite() < (4 << 20)) guarded->write(QByteArray(1 << 20, 'A'));
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { --busy; });
        timer->start();
    }

    QTcpServer server_;
    Route route_;
    QElapsedTimer clock_ = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
};

}  // namespace korva::test
