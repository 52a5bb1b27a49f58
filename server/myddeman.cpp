#include "myddeman.h"

#include "ClientConnections.h"

#include "InstanceLock.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QWidget>
#include <algorithm>

namespace {

// Error numbers of the service, as the DDE management library numbers them.
constexpr int DdeLowMemory = 16391;
constexpr int DdeMemoryError = 16392;
constexpr int DdeNoConversation = 16394;

const char *const ConversationProperty = "DdeConversation";

} // namespace

QString DdeErrorText(int code)
{
    const QString number = QString::number(code, 16);
    if (code == DdeLowMemory || code == DdeMemoryError)
        return QString("Wegen Speichermangel bei DDE ist ein Fehler aufgetreten ($0%1).").arg(number);
    if (code == DdeNoConversation)
        return QString("DDE-Fehler - Konversation konnte nicht eingerichtet werden ($0%1)").arg(number);
    return QString("Vom DDE wurde ein Fehler zurückgegeben ($0%1)").arg(number);
}

TDdeMgr::TDdeMgr(const QString &appName, QObject *parent) : QObject(parent), m_appName(appName)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &TDdeMgr::NewConversation);
}

QString TDdeMgr::ServerName() const
{
    // Beside the single-instance lock, and per user like it.
    QString name = InstanceLock::lockFilePath(m_appName);
    name.chop(int(qstrlen(".lock")));
    return name;
}

bool TDdeMgr::Start()
{
    const QString name = ServerName();
    // Listening replaces a socket file of that name, so a live service is asked first; a file
    // left by a killed process answers nobody and goes.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) {
        m_error = DdeErrorText(int(QAbstractSocket::AddressInUseError)) + ": " + name;
        return false;
    }
    QLocalServer::removeServer(name);
    if (m_server.listen(name))
        return true;
    const QAbstractSocket::SocketError error = m_server.serverError();
    m_error = DdeErrorText(error == QAbstractSocket::SocketResourceError ? DdeMemoryError : int(error)) + ": "
        + m_server.errorString();
    return false;
}

bool TDdeMgr::AcceptsConnect(const QString &service, const QString &topic) const
{
    if (!service.isEmpty() && service.compare(m_appName, Qt::CaseInsensitive) != 0)
        return false;
    if (topic.isEmpty())
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&topic](const QWidget *w) {
        return w->isWindow() && w->windowTitle().compare(topic, Qt::CaseInsensitive) == 0;
    });
}

void TDdeMgr::NewConversation()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setReadBufferSize(2 * MaxLine);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadLines(socket); });
    }
}

void TDdeMgr::ReadLines(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        // A peer that does not read its answers is dropped, as a TCP client is.
        if (socket->bytesToWrite() > MaxClientOutput) {
            socket->abort();
            return;
        }
        const QString line = QString::fromUtf8(socket->readLine()).trimmed();
        if (socket->property(ConversationProperty).toBool()) {
            socket->write("NACK\n");
            continue;
        }
        const qsizetype bar = line.indexOf('|');
        const QString service = bar < 0 ? QString() : line.left(bar);
        const QString topic = bar < 0 ? line : line.mid(bar + 1);
        if (!AcceptsConnect(service, topic)) {
            socket->write("NACK\n");
            socket->disconnectFromServer();
            return;
        }
        socket->setProperty(ConversationProperty, true);
        socket->write("ACK\n");
    }
    // A line longer than any service and topic: the peer does not speak the protocol.
    if (socket->bytesAvailable() > MaxLine)
        socket->abort();
}
