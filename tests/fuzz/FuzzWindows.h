#pragma once
// The client's windows for a target: the widgets on the offscreen platform, the fake clock, modal
// boxes answered as they open, and a host with the client's own session whose requests the
// station simulator may answer. The desktop creates the windows as the main window does.
#include "ChildHost.h"
#include "Clock.h"
#include "Desktop.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "IniFile.h"
#include "ModalAnswers.h"
#include "ProgramFolder.h"
#include "ServerSession.h"
#include "StationModel.h"
#include "WindowCatalog.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

inline void StartWindows(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process: the application's clean-up at exit outlives the targets.
    new QApplication(*argc, *argv);
    static FakeClock clock;
    setProgramClock(&clock);
    ProgramFolder::setDataFolderForTests(ScratchPath(QStringLiteral("data")));
    new ModalAnswers;
}

inline FakeClock &Clock()
{
    return static_cast<FakeClock &>(programClock());
}

class FuzzHost : public ChildHost, public SessionLink
{
public:
    // A fresh settings file of these bytes.
    explicit FuzzHost(const QByteArray &settings)
    {
        QFile file(ScratchPath(QStringLiteral("OXAwin.INI")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(settings);
        file.close();
        m_settings = std::make_unique<IniFile>(file.fileName());
        m_desktop = std::make_unique<Desktop>(
            &m_main, &m_area, *m_settings, *this,
            Desktop::Hooks{.queueCommand = [this](int32_t key, const QString &text,
                                                  int flag) { session.QueueCommand(key, text, uint8_t(flag)); },
                           .log = [](const QString &) {},
                           .showHint = [](const QString &) {},
                           .restoreMainWindow = [] {},
                           .created = [](QMdiSubWindow *) {}},
            WindowCatalog());
    }
    ~FuzzHost() override
    {
        session.Close();
        for (QMdiSubWindow *window : m_area.subWindowList()) {
            WindowRegistry::instance().remove(WindowRegistry::instance().idOf(window));
            delete window;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Desktop &Windows() { return *m_desktop; }
    // A window made outside the desktop, into the area as the desktop adds its own.
    void Adopt(QMdiSubWindow *window)
    {
        m_area.addSubWindow(window);
        WindowRegistry::instance().add(window);
        window->show();
    }
    // Sends what is queued and delivers what the session posted to the windows.
    void Pump()
    {
        for (int i = 0; i < 16 && m_sendNext; ++i) {
            m_sendNext = false;
            session.PumpCommandQueue();
        }
        QCoreApplication::sendPostedEvents();
    }
    // Bytes as the socket hands them over, a block at a time.
    void Receive(const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size(); at += ServerSession::ReadBlock)
            session.Received(bytes.mid(at, ServerSession::ReadBlock));
    }
    // The simulator's reply to the request sent last, framed as the server sends it; empty when
    // nothing was sent since.
    QByteArray SimulatorReply()
    {
        if (m_request.isEmpty())
            return {};
        QStringList lines = stations.answer(QString::fromLatin1(m_request));
        if (m_severalLines)
            lines += stations.attached().prompt;
        m_request.clear();
        return "\r\n" + lines.join(QStringLiteral("\r\n")).toLatin1() + '\x1a';
    }

    ServerSession session{*this};
    StationModel stations;

    // ChildHost
    void QueueChildCommand(int32_t key, const QString &text, uint8_t flag) override
    {
        session.QueueChildCommand(key, text, flag);
    }
    void QueueOneWayCommand(const QString &text) override { session.QueueOneWayCommand(text); }
    void QueuePeriodicCommand(int32_t key, const QString &text, int32_t periodMs) override
    {
        session.QueuePeriodicCommand(key, text, periodMs);
    }
    void CancelPeriodicCommand(int32_t key) override { session.CancelPeriodicCommand(key); }
    void RequestHelpText(const QString &) override {}
    void LogChildEvent(const QString &, const QString &) override {}
    QString IniReadString(const QString &section, const QString &key, const QString &def) const override
    {
        return m_settings->ReadString(section, key, def);
    }
    void IniWriteString(const QString &section, const QString &key, const QString &value) override
    {
        m_settings->WriteString(section, key, value);
    }
    void IniEraseSection(const QString &section) override { m_settings->EraseSection(section); }
    IniFile *Settings() const override { return m_settings.get(); }
    void AbortTransfer() override { session.AbortTransfer(); }
    bool IsConnected() const override { return true; }

    // SessionLink: a request is STX, its text and LF or SUB; CR before them asks for several lines.
    bool linkConnected() const override { return true; }
    void linkWrite(const QByteArray &bytes) override
    {
        if (bytes.size() < 2 || !bytes.startsWith('\x02'))
            return;
        m_request = bytes.mid(1, bytes.size() - 2);
        m_severalLines = m_request.endsWith('\r');
        if (m_severalLines)
            m_request.chop(1);
    }
    void postSendNext() override { m_sendNext = true; }
    void writeLog(const QString &) override {}
    void showCommand(const QString &) override {}
    void credentialRequest(const QString &) override {}

private:
    QWidget m_main;
    QMdiArea m_area{&m_main};
    std::unique_ptr<IniFile> m_settings;
    std::unique_ptr<Desktop> m_desktop;
    QByteArray m_request;
    bool m_severalLines = false;
    bool m_sendNext = false;
};
