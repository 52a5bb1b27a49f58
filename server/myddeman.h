#pragma once
// The program's name service in place of the DDE manager: a local socket named after the
// executable, in the same folder as the single-instance lock, open to the same user only.
// A client opens a conversation with one line "service|topic" (or "topic" alone). It is
// accepted with "ACK" when the service is empty or the program's name and the topic equals the
// caption of one of the program's windows, both without regard to case; otherwise the answer
// is "NACK" and the connection is closed. The program offers no items, so every later line of
// a conversation is answered "NACK".

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

// "Wegen Speichermangel ..." and the other texts of the service's errors, by error number.
QString DdeErrorText(int code);

class TDdeMgr : public QObject
{
    Q_OBJECT
public:
    explicit TDdeMgr(const QString &appName, QObject *parent = nullptr);

    // Registers the service; false with ErrorText when the socket cannot listen.
    bool Start();
    const QString &AppName() const { return m_appName; }
    QString ServerName() const;
    const QString &ErrorText() const { return m_error; }

    bool AcceptsConnect(const QString &service, const QString &topic) const;

    static constexpr int MaxLine = 1024;

private:
    void NewConversation();
    void ReadLines(QLocalSocket *socket);

    QString m_appName;
    QString m_error;
    QLocalServer m_server;
};
