#pragma once
// A stand-in for the LAN server on loopback. Each one-frame request (STX, text, LF) is answered
// a moment later as the server frames replies (CR LF, the lines joined by CR LF, SUB), from the
// station simulator's stations unless `answer` is set. Frames ended by SUB (multi-line requests,
// control frames) are taken and left unanswered; a test answers them through `peer`.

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
    QStringList requests;                 // the one-frame requests' texts, in order
    bool overlapped = false;              // a request came while one was unanswered

private:
    void read(QTcpSocket *socket);
    bool keepSilent(const QString &request);

    QTcpServer m_server;
    QByteArray m_buffer;
    int m_unanswered = 0;
};
