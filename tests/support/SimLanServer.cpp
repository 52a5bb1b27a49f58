/*
 * Accepts loopback connections, cuts the client's byte stream into frames at LF or SUB, records
 * each request and answers it after delayMs through a single-shot timer. The constructor connects
 * newConnection to read, and every connection shares the one buffer and the one count of pending
 * replies. Before a request is answered, keepSilent uses up the silent counts.
 */
#include "SimLanServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace {
// STX opens a request and LF or SUB ends it. A CR just before the end marks the multi-line kind.
// SUB also ends every reply.
constexpr char STX = 0x02, LF = 0x0A, CR = 0x0D, SUB = 0x1A;
}

SimLanServer::SimLanServer(const QHostAddress &address)
{
    // With no port given, listen takes one the system chooses; port() reports it.
    m_server.listen(address);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket *socket = m_server.nextPendingConnection();
        peer = socket;
        ++connections;
        // A new client starts from an empty buffer, so a half frame left by the previous client is
        // dropped.
        m_buffer.clear();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    });
}

void SimLanServer::read(QTcpSocket *socket)
{
    const QByteArray bytes = socket->readAll();
    received += bytes;
    m_buffer += bytes;
    for (;;) {
        // Each pass takes the bytes up to the first LF or SUB. Bytes with no end yet stay buffered
        // until the next readyRead.
        const auto end = std::find_if(m_buffer.cbegin(), m_buffer.cend(), [](char c) { return c == LF || c == SUB; });
        if (end == m_buffer.cend())
            return;
        const bool endsInLf = *end == LF;
        QByteArray frame = m_buffer.left(end - m_buffer.cbegin());
        // The end byte is removed together with the frame.
        m_buffer.remove(0, frame.size() + 1);
        // STX, the text, and CR before the LF or SUB of a multi-line request; anything else
        // ended by SUB is a control frame.
        const bool multiLine = frame.endsWith(CR);
        // For example, "\x03S\x1a" has no STX and is skipped. "\x02B: ver.\r\x1a" ends in CR and
        // is multi-line. "\x02whoami\n" is a one-frame request.
        if (!frame.startsWith(STX) || (!endsInLf && !multiLine))
            continue;
        // Drops the STX, and for multi-line frames also the CR: "STX B: ver. CR" gives "B: ver.".
        const QString request = QString::fromLatin1(frame.mid(1, frame.size() - (multiLine ? 2 : 1)));
        requests += request;
        // Once true, stays true. It is set by a request read while an earlier reply still waits in
        // its timer, even one from the same chunk.
        overlapped = overlapped || m_unanswered > 0;
        if (keepSilent(request))
            continue;
        ++m_unanswered;
        // When the test sets answer, it replaces the model for every request.
        QStringList lines = answer ? answer(request) : model.answer(request);
        if (multiLine)
            lines += model.attached().prompt;
        const QByteArray reply = "\r\n" + lines.join("\r\n").toLatin1() + SUB;
        // The pending count drops even when the socket is gone. The QPointer turns null if the
        // client socket is deleted before the timer fires.
        QTimer::singleShot(delayMs, this, [this, reply, to = QPointer<QTcpSocket>(socket)] {
            --m_unanswered;
            if (to)
                to->write(reply);
        });
    }
}

bool SimLanServer::keepSilent(const QString &request)
{
    // The first entry with a count left whose text the request contains, in any case, loses one
    // from its count. For example, "kanal" with 1 silences "Kanal## **" once.
    for (auto &[text, count] : silent)
        if (count > 0 && request.contains(text, Qt::CaseInsensitive))
            return count-- > 0;
    return false;
}
