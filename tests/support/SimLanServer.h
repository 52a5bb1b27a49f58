#pragma once
// A stand-in for the LAN server on loopback. Each request is answered a moment later as the
// server frames replies (CR LF, the lines joined by CR LF, SUB), from the station simulator's
// stations unless `answer` is set: a one-frame request (STX, text, LF) with the lines, a
// multi-line one (STX, text, CR, then LF or SUB) with the lines and the station's prompt.
// Control frames are taken and left unanswered; a test may write to `peer` itself.

#include "StationModel.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <functional>
#include <map>

class QTcpSocket;

class SimLanServer : public QObject
{
public:
    explicit SimLanServer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));

    bool isListening() const { return m_server.isListening(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }

    StationModel model;
    std::function<QStringList(const QString &request)> answer;   // in place of the model's
    int delayMs = 5;                      // from a request to its reply
    std::map<QString, int> silent;        // text -> requests holding it left unanswered

    QTcpSocket *peer = nullptr;           // the client connected last
    int connections = 0;
    QByteArray received;                  // every byte the clients sent
    QStringList requests;                 // the requests' texts, in order
    bool overlapped = false;              // a request came while one was unanswered

private:
    void read(QTcpSocket *socket);
    bool keepSilent(const QString &request);

    QTcpServer m_server;
    QByteArray m_buffer;
    int m_unanswered = 0;
};
