#pragma once
// SIGTERM, SIGINT and SIGHUP end the server through its event loop: the handler only writes the
// signal's number to a socket pair, and the main thread closes the window as its close box does.

#include <QObject>

class QSocketNotifier;

class ShutdownSignals : public QObject
{
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;   // the signals' default actions come back

signals:
    void Received(int signal);

private:
    void ReadSignal();

    QSocketNotifier *m_notifier = nullptr;
};
