/*
 * Implements TMainForm, the MDI main window. It owns the settings file, the TCP socket to the
 * server, the status panels, the menus, the host selection and the desktop of child windows, and
 * passes the child windows' command requests to its ServerSession. FormCreate builds these in a
 * fixed order, reads the settings, starts the timer and posts the first connection attempt. The
 * socket's signals then drive the connection panel, command enabling, the login and the startup
 * action. FormClose tears everything down once, guarded by Closing, whether it is reached from
 * closeEvent or from the destructor.
 */
#include "MdiFrame.h"

#include "InstanceLock.h"

#include "ChildMessage.h"
#include "ClientMessages.h"
#include "Clock.h"
#include "AboutBox.h"
#include "AllgHilfe.h"
#include "ClientTexts.h"
#include "HandlerBoundary.h"
#include "CommandFrames.h"
#include "StationCommands.h"
#include "Terminal.h"
#include "Desktop.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "SysFkts.h"
#include "WindowRegistry.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QString DisplayFontFile = QStringLiteral("ZOLT.FON");

// A status panel of its set width while the bar has room; narrower, it shrinks with the bar and
// clips its text instead of lying over its neighbour. The hint panel keeps the room of its text
// (up to half the bar): the other panels give way to it.
class StatusPanelLabel : public QLabel
{
public:
    // keepsText is set only for the hint panel, which the status bar also stretches.
    StatusPanelLabel(int width, bool keepsText, QWidget *parent) : QLabel(parent), m_width(width), m_keepsText(keepsText) {}
    // At least the designed width, wider when the text needs it.
    QSize sizeHint() const override { return QLabel::sizeHint().expandedTo({m_width, 0}); }
    QSize minimumSizeHint() const override
    {
        // Only the hint panel keeps a minimum width, and the others can shrink to nothing. With an
        // 800-pixel bar and text needing 520 pixels, the hint panel keeps 400.
        const int kept = m_keepsText && parentWidget() != nullptr
                             ? std::min(QLabel::sizeHint().width(), parentWidget()->width() / 2) : 0;
        return {kept, QLabel::minimumSizeHint().height()};
    }

private:
    int m_width;
    bool m_keepsText;
};

// The error kinds of the socket, as the status line names them.
QString SocketErrorKind(QAbstractSocket::SocketError error, QAbstractSocket::SocketState state)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Lookup");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("Disconnect");
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
        // Refused, timeout and network errors count as Connect while no connection stands, and as
        // Receive once one does.
        if (state != QAbstractSocket::ConnectedState)
            return QStringLiteral("Connect");
        return QStringLiteral("Receive");
    default:
        return QStringLiteral("General");
    }
}

} // namespace

TMainForm::TMainForm(const QStringList &arguments, const std::vector<WindowKindEntry> &catalog, QWidget *parent)
    : QMainWindow(parent), m_session(*this)
{
    FormCreate(arguments, catalog);
}

TMainForm::~TMainForm()
{
    // Covers destruction without a preceding closeEvent; after one, Closing skips the second
    // teardown.
    if (!Closing)
        FormClose();
    // Child windows hold on to this window as their host: they go first, while the session they
    // cancel their commands with still exists.
    m_mdiArea->disconnect(this);
    m_mdiArea->disconnect(m_menus);
    qDeleteAll(m_mdiArea->subWindowList());
}

void TMainForm::Guarded(const std::function<void()> &handler)
{
    // The error is shown with an ERROR prefix; SetStatusText also writes it to the log.
    CatchAtBoundary(handler, [this](const QString &error) { SetStatusText(QStringLiteral("ERROR: ") + error); });
}

void TMainForm::FormCreate(const QStringList &arguments, const std::vector<WindowKindEntry> &catalog)
{
    SetShortDateFormat(WidenedDateFormat(ShortDateFormat()));
    const QString programName = ProgramFolder::executableName();
    setWindowTitle(programName.toUpper());

    m_mdiArea = new QMdiArea(this);
    // The status bar, the menus and the hosts come in this order. HostSelection takes the menu
    // items, and ReadProgramSettings below needs m_hosts.
    setCentralWidget(m_mdiArea);
    CreateStatusBar();
    CreateMenus(catalog);
    CreateHosts();
    m_menus->UpdateMenuItems();
    RegisterDisplayFont();
    setProperty(HelpContextProperty, MainHelpContext);
    // The application-wide filter is removed again in FormClose.
    qApp->installEventFilter(this);

    SettingsFolder = ProgramFolder::settingsFolder();
    StartupAction = saNone;
    Closing = false;
    LogFileName = ProgramFolder::dataFolder() + programName + QStringLiteral(".LOG");
    m_log.SetFileName(LogFileName);
    // Each start begins with an empty log file.
    m_log.RemoveFile();

    const CommandLine commandLine = ParseCommandLine(arguments, SettingsFolder, programName);
    SettingsFileName = commandLine.settingsFileName;
    ScriptFileName = commandLine.scriptFileName;
    StartupAction = commandLine.startupAction;
    if (!ScriptFileName.isEmpty())
        setWindowTitle(ScriptFileName);

    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] { Guarded([this] { SocketConnect(); }); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { Guarded([this] { SocketDisconnect(); }); });
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { Guarded([this, error] { SocketError(error); }); });
    // Reading goes without the guarded wrapper here because SocketRead wraps its own work.
    connect(m_socket, &QTcpSocket::readyRead, this, &TMainForm::SocketRead);

    ReadProgramSettings();
    // The desktop comes after the settings because it is given *m_settings.
    CreateDesktop(catalog);

    m_timer = new QTimer(this);
    m_timer->setInterval(ReadTimingSettings(*m_settings).timer);
    connect(m_timer, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    CreateDialogs();
    BuildHostMenu();
    if (m_log.Enabled())
        setWindowTitle(windowTitle() + QLatin1Char(' ') + LogFileName);

    programClock().pause(1000);
    m_timer->start();
    // The attempt is queued, so it runs only after FormCreate has returned and the event loop
    // turns.
    ConnectToHostLater();
    ApplyLanguageTexts();

    const QString exe = QCoreApplication::applicationFilePath();
    WriteLog(QDate::currentDate().toString(ShortDateFormat()) + QLatin1Char(' ') + exe + QStringLiteral(" started!"));
    WriteLog(WindowsVersionText());
    WriteLog(QStringLiteral("VERSION: ") + FileVersionText(exe) + QLatin1Char(' ') + FileDateText(exe));
    WriteLog(QStringLiteral("OXATOUT: %1 / TIMER: %2").arg(m_session.ReplyTimeout).arg(m_timer->interval()));
    if (ProgramFolder::usesFallback())
        WriteLog(QStringLiteral("DATA FOLDER: ") + ProgramFolder::dataFolder());   // the program folder is read-only
    RestoreMainWindow();
}

void TMainForm::CreateDesktop(const std::vector<WindowKindEntry> &catalog)
{
    Desktop::Hooks hooks;
    // The flag is narrowed to uint8_t for the session.
    hooks.queueCommand = [this](int32_t key, const QString &text, int flag) { m_session.QueueCommand(key, text, uint8_t(flag)); };
    hooks.log = [this](const QString &text) { WriteLog(text); };
    hooks.showHint = [this](const QString &text) { m_panels.at(spHelp)->setText(text); };
    hooks.restoreMainWindow = [this] { RestoreMainWindow(); };
    hooks.created = [this](QMdiSubWindow *window) { ConnectChild(window); };
    m_desktop = std::make_unique<Desktop>(this, m_mdiArea, *m_settings, *this, hooks, catalog);
    // Runs only now, because the window creators need the desktop's rows.
    m_menus->ConnectWindowCreators();
}

// The dialogs that live as long as the main window.
void TMainForm::CreateDialogs()
{
    m_openDialog = new QFileDialog(this);
    CloseCompletionWithDialog(m_openDialog);
    m_aboutDlg = new TAbfrDlgAbout(*this, this);
    // The about dialog is shown modally on each Info click and kept for the next.
    connect(Menu().HelpInfo, &QAction::triggered, m_aboutDlg, &QDialog::exec);
}

void TMainForm::CreateHosts()
{
    HostSelection::Hooks hooks;
    hooks.guarded = [this](const std::function<void()> &handler) { Guarded(handler); };
    hooks.linkConnected = [this] { return linkConnected(); };
    // The host menu's commands follow the Connected flag, not the socket state.
    hooks.commandsEnabled = [this] { return Connected; };
    hooks.connectLater = [this] { ConnectToHostLater(); };
    // A graceful close: the resulting disconnected signal reaches SocketDisconnect, where a
    // pending host switch reconnects.
    hooks.disconnect = [this] { m_socket->disconnectFromHost(); };
    hooks.write = [this](const QByteArray &bytes) { linkWrite(bytes); };
    hooks.closeWindows = [this] { m_menus->WindowAlleSchliessenClick(); };
    hooks.showError = [this](const QString &text) { SetStatusText(text); };
    m_hosts = new HostSelection(this, m_menus->Items(), hooks);
}

void TMainForm::CreateStatusBar()
{
    // The designed widths of the panels, by panel index.
    const int widths[StatusPanelCount] = {250, 120, 200, 80, 50};
    for (int i = 0; i < StatusPanelCount; ++i) {
        m_panels.at(i) = new StatusPanelLabel(widths[i], i == spHelp, this);
        m_panels.at(i)->setFrameShape(QFrame::Panel);
        m_panels.at(i)->setFrameShadow(QFrame::Sunken);
        // Only the hint panel gets stretch 1 and takes the spare room.
        statusBar()->addWidget(m_panels.at(i), i == spHelp ? 1 : 0);
    }
    // The socket does not exist yet, so the panel starts with the disconnected style.
    SetConnectionPanel(QString(), QFrame::Sunken);
}

void TMainForm::RegisterDisplayFont()
{
    // The font file is looked up case-insensitively in the executable's folder.
    const QString file = ProgramFolder::findCaseInsensitive(ProgramFolder::executableFolder(), DisplayFontFile);
    if (!QFileInfo::exists(file))
        return;
    // addApplicationFont returns -1 on failure. The id is kept so FormClose can remove the font.
    m_displayFont = QFontDatabase::addApplicationFont(file);
    if (m_displayFont >= 0)
        m_panels.at(spHelp)->setText(QStringLiteral("ZOLT.FON from program path successfully loaded"));
}

void TMainForm::ReadProgramSettings()
{
    m_settings = std::make_unique<IniFile>(SettingsFileName);
    if (!m_settings->LoadError().isEmpty())
        SetStatusText(QStringLiteral("ERROR: ") + m_settings->LoadError());   // the defaults are used
    // A missing file is created with the default language, which is set first so the new file
    // records it.
    if (!m_settings->FileExists()) {
        SetProgramLanguage(DefaultLanguage());
        if (!WriteNewSettings(*m_settings, ProgramLanguage()))
            SettingsNotWritten();
    }
    // DESKLOAD adds a desktop load to no action or to a script, giving for example saScript plus
    // saDesktop.
    if ((StartupAction == saNone || StartupAction == saScript) && m_settings->ReadBool(ProgramSection, "DESKLOAD", false))
        StartupAction += saDesktop;

    m_hosts->ReadSettings(*m_settings);

    m_session.ReplyTimeout = ReadTimingSettings(*m_settings).replyTimeout;
    // The stored language number falls back to laGer when the key is absent.
    SetProgramLanguage(LanguageSetting(m_settings->ReadInteger(ProgramSection, "LANGUAGE", laGer)));
    m_log.SetEnabled(m_settings->ReadBool(ProgramSection, "PROTOKOLL", false));
}

void TMainForm::RestoreMainWindow()
{
    // After FormClose there is no settings file, and nothing is restored.
    if (!m_settings)
        return;
    Menu().OberflcheLoad1->setEnabled(true);
    Menu().OberflcheSave1->setEnabled(true);
    const int state = m_settings->ReadInteger(ProgramSection, QStringLiteral("WINDOW"), 0);
    const bool wasMaximised = isVisible() && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    // A stored WINDOW of 1 restores minimised; any other value restores a normal window.
    setWindowState(state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
    // The primary screen's area comes first in the list, followed by the other screens.
    QList<QRect> screens;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    // POSI holds the frame's corner and the inner size, as a window manager places a window by its frame.
    const QRect bounds = MainWindowBounds(m_settings->ReadString(ProgramSection, QStringLiteral("POSI"), QString()), screens);
    resize(bounds.size());
    move(bounds.topLeft());
    // A window manager gives a window it no longer maximises its bounds from before, later on;
    // only that answer is undone, not a move of the operator's a while after.
    if (wasMaximised) {
        // For one second the first move or resize is undone in event(); after that the bounds are
        // dropped.
        m_restoredBounds = bounds;
        QTimer::singleShot(1000, this, [this] { m_restoredBounds.reset(); });
    }
}

void TMainForm::RunStartupAction()
{
    // Runs at most once per pending action, since it ends by resetting to saNone. SocketConnect
    // calls it on each connection.
    if (!Connected || StartupAction == saNone)
        return;
    // With both parts set, the desktop is loaded before the script runs.
    if (StartupAction == saDesktop || StartupAction == saDesktop + saScript) {
        WriteLog(QStringLiteral("PARAMETER-FILE: ") + SettingsFileName);
        m_session.NoteReceive();
        Oberflcheladen1Click();
    }
    if (StartupAction == saScript || StartupAction == saDesktop + saScript) {
        WriteLog(QStringLiteral("SCRIPT TRANSFER: %1").arg(ScriptFileName));
        if (Hooks.runScript)
            Hooks.runScript(ScriptFileName);
        programClock().pause(200);
    }
    if (StartupAction == saScriptStep) {
        // A script step is posted only when a transfer window exists.
        if (QObject *transfer = Hooks.transferWindow ? Hooks.transferWindow() : nullptr) {
            PostChildMessage(transfer, WM_SCRIPT_STEP);
            programClock().pause(200);
        }
    }
    StartupAction = saNone;
}

void TMainForm::closeEvent(QCloseEvent *e)
{
    FormClose();
    e->accept();
}

void TMainForm::FormClose()
{
    if (Closing)
        return;
    Closing = true;
    // The timer stops first so no tick reaches the parts being torn down.
    m_timer->stop();
    qApp->removeEventFilter(this);
    // The desktop goes before the settings because it holds a reference to the file.
    m_desktop.reset();
    // The host dialogs stop using the file before it is destroyed.
    m_hosts->SetSettings(nullptr);
    m_settings.reset();
    m_socket->abort();
    programClock().pause(500);
    m_session.Close();
    if (m_displayFont >= 0 && QFontDatabase::removeApplicationFont(m_displayFont))
        m_panels.at(spHelp)->setText(QStringLiteral("ZOLT.FON successfully removed"));
    m_displayFont = -1;
    WriteLog(QStringLiteral("OXAwin CLOSED"));
}

bool TMainForm::event(QEvent *e)
{
    // Undoes only the first move or resize after a restore, and only while the timer set in
    // RestoreMainWindow has not yet cleared the bounds.
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && m_restoredBounds) {
        const QRect bounds = *m_restoredBounds;   // once: what the operator does later stays
        m_restoredBounds.reset();
        if (QRect(pos(), size()) != bounds) {
            resize(bounds.size());
            move(bounds.topLeft());
        }
    }
    if (e->type() == QEvent::StatusTip) {
        m_panels.at(spHelp)->setText(static_cast<QStatusTipEvent *>(e)->tip());
        // The tip is consumed so QMainWindow does not show it over the panels as a bar message.
        return true;
    }
    return QMainWindow::event(e);
}

void TMainForm::WriteLog(const QString &text)
{
    m_log.Write(text);
}

void TMainForm::SetStatusText(const QString &text)
{
    WriteLog(text);
    m_panels.at(spError)->setText(text);
    // The tooltip shows the whole text when the panel clips it.
    m_panels.at(spError)->setToolTip(text);
}

QString TMainForm::StatusText(StatusPanel panel) const
{
    return m_panels.at(panel)->text();
}

void TMainForm::SetConnectionPanel(const QString &text, int bevel)
{
    QLabel *panel = m_panels.at(spConnection);
    panel->setText(text);
    // bevel is a QFrame::Shadow value; a plain bevel also removes the frame.
    panel->setFrameShadow(QFrame::Shadow(bevel));
    panel->setFrameShape(bevel == QFrame::Plain ? QFrame::NoFrame : QFrame::Panel);
    // The panel is green only for an established connection, and red during a TRY or after an
    // error or disconnect.
    const bool up = m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
    panel->setStyleSheet(up ? QStringLiteral("background: green; color: white")
                            : QStringLiteral("background: red; color: white"));
}

// Child window operations.

void TMainForm::QueueChildCommand(int32_t key, const QString &text, uint8_t flag)
{
    m_session.QueueChildCommand(key, text, flag);
}

void TMainForm::QueueOneWayCommand(const QString &text)
{
    m_session.QueueOneWayCommand(text);
}

void TMainForm::QueueCommand(int32_t key, const QString &text, uint8_t flag)
{
    m_session.QueueCommand(key, text, flag);
}

void TMainForm::QueuePeriodicCommand(int32_t key, const QString &text, int32_t periodMs)
{
    m_session.QueuePeriodicCommand(key, text, periodMs);
}

void TMainForm::CancelPeriodicCommand(int32_t key)
{
    m_session.CancelPeriodicCommand(key);
}

void TMainForm::RequestHelpText(const QString &topic)
{
    // The help window is created and registered on the first request and reused afterwards.
    if (!m_helpWindow) {
        m_helpWindow = new TAbfrHelp(this);
        m_mdiArea->addSubWindow(m_helpWindow);
        WindowRegistry::instance().add(m_helpWindow);
        m_helpWindow->show();
    }
    const qsizetype address = topic.indexOf(QLatin1String(": "));
    // Everything up to the first ": " is dropped, so "12: PUMP" is sent as PUMP.
    const QString bare = address < 0 ? topic : topic.mid(address + 2);   // help goes without a station address
    m_session.QueueCommand(WindowRegistry::instance().idOf(m_helpWindow), HelpRequestPrefix + bare, 0);
    // Ends the what's-this cursor mode started from the tool bar.
    SetScreenCursor(Qt::ArrowCursor);
}

void TMainForm::LogChildEvent(const QString &window, const QString &event)
{
    WriteLog(QStringLiteral("NEW: %1/%2").arg(window, event));
}

QString TMainForm::IniReadString(const QString &section, const QString &key, const QString &def) const
{
    // After FormClose these reads and writes fall back to the default or do nothing.
    return m_settings ? m_settings->ReadString(section, key, def) : def;
}

void TMainForm::IniWriteString(const QString &section, const QString &key, const QString &value)
{
    if (m_settings && !m_settings->WriteString(section, key, value))
        SettingsNotWritten();
}

void TMainForm::IniEraseSection(const QString &section)
{
    if (m_settings && !m_settings->EraseSection(section))
        SettingsNotWritten();
}

// As a failed handler is reported: the file keeps what it held before.
void TMainForm::SettingsNotWritten()
{
    // Callers reach this only with m_settings set.
    SetStatusText(QStringLiteral("ERROR: Cannot write ") + m_settings->FileName());
}

void TMainForm::AbortTransfer()
{
    m_session.AbortTransfer();
}

void TMainForm::OpenServerSettings()
{
    linkWrite(ServerSettingsFrame);
}

// Session.

void TMainForm::PumpCommandQueue()
{
    m_session.PumpCommandQueue();
}

void TMainForm::Timer1Timer()
{
    m_panels.at(spTimes)->setText(m_session.TimesText());
    // The operator sees which command waits for its reply, and for how long.
    const std::optional<int64_t> waiting = m_session.WaitingSeconds();
    // Shows, for example, "10:04:01 PUMP  [WAIT 3 s]" while a reply is awaited, and the plain
    // command otherwise.
    m_panels.at(spCommand)->setText(waiting ? QStringLiteral("%1  [WAIT %2 s]").arg(m_commandShown).arg(*waiting) : m_commandShown);
    m_session.TimerTick();
}

void TMainForm::ConnectToHostLater()
{
    // Queued and guarded, so the attempt runs outside the caller's handler and a failure shows as
    // a status text.
    QMetaObject::invokeMethod(this, [this] { Guarded([this] { ConnectToHost(); }); }, Qt::QueuedConnection);
}

void TMainForm::ConnectToHost()
{
    if (Closing)
        return;   // an attempt posted before the close
    // Any earlier attempt or connection is dropped before the new one starts.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    const CurrentHost &host = m_hosts->Current();
    // A known address is preferred over the host name; with neither, nothing happens and the
    // panels stay as they were.
    const QString target = !host.hostAddress.isEmpty() ? host.hostAddress : host.hostName;
    if (target.isEmpty())
        return;
    m_session.StartConnection(host.mode);
    // A server that runs already would only show its "already running" notice and end: it is
    // started when none runs, also after the last disconnect made it end.
    if (host.mode == ModeLanStart && !InstanceLock::isHeldElsewhere(LanServerName))
        StartLanServer(ProgramFolder::executableFolder());
    SetConnectionPanel(QStringLiteral("TRY: %1 [%2:%3]").arg(host.entryName, host.hostText).arg(host.port), QFrame::Plain);
    // The previous error is cleared when a new attempt starts.
    m_panels.at(spError)->clear();
    m_socket->connectToHost(target, quint16(host.port));
}

void TMainForm::SocketConnect()
{
    const CurrentHost &host = m_hosts->Current();
    SetConnectionPanel(QStringLiteral("CONN: %1 [%2:%3]").arg(host.entryName, host.hostText).arg(host.port), QFrame::Raised);
    // Turns off send coalescing so short frames leave at once.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The peer is kept as text because SocketDisconnect logs it after the socket has lost the
    // peer.
    m_peerText = QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    WriteLog(QStringLiteral("CONN: ") + m_peerText);
    EnableCommands(true);
    // The login is sent only when the session says it is its turn.
    if (m_session.TakeLoginTurn())
        m_hosts->SendServerLogin();
    RunStartupAction();
}

void TMainForm::SocketDisconnect()
{
    const CurrentHost &host = m_hosts->Current();
    SetConnectionPanel(QStringLiteral("DISC: %1 [%2:%3]").arg(host.entryName, host.hostText).arg(host.port), QFrame::Sunken);
    WriteLog(QStringLiteral("DISC: ") + m_peerText);
    EnableCommands(false);
    // A reconnect happens only when a host switch asked for one.
    if (m_hosts->TakeReconnect())
        ConnectToHostLater();
}

void TMainForm::SocketError(QAbstractSocket::SocketError error)
{
    SetConnectionPanel(QString(), QFrame::Sunken);
    const CurrentHost &host = m_hosts->Current();
    // A peer name, once the socket has one, wins over the configured host text.
    const QString address = m_socket->peerName().isEmpty() ? host.hostText : m_socket->peerName();
    SetStatusText(QStringLiteral("TCP-ERR: %1 %2/%3 Code:%4")
                      .arg(SocketErrorKind(error, m_socket->state()), address)
                      .arg(host.port)
                      .arg(int(error)));
}

void TMainForm::SocketRead()
{
    // A nested call still counts as a receive, even though it reads nothing.
    m_session.NoteReceive();
    if (m_readInProgress) {
        WriteLog(QStringLiteral("Overlapped thread"));   // the outer read takes the bytes afterwards
        return;
    }
    m_readInProgress = true;
    // At most ReadBlock bytes are taken per call; the rest is left to the queued call below.
    Guarded([this] { m_session.Received(m_socket->read(ServerSession::ReadBlock)); });
    m_readInProgress = false;
    // The socket signals new bytes only once; what is already buffered is read on the next turn.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &TMainForm::SocketRead, Qt::QueuedConnection);
}

bool TMainForm::linkConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void TMainForm::linkWrite(const QByteArray &bytes)
{
    // Bytes are dropped while no connection stands.
    if (!linkConnected())
        return;
    m_socket->write(bytes);
    m_socket->flush();   // each frame leaves on its own, before any pause that follows it
}

bool TMainForm::ConnectScriptHost(const QString &entryName)
{
    // Fails when the settings are gone or the entry is not a host target.
    if (!m_settings || !SelectHostTarget(*m_settings, entryName))
        return false;
    // Set before the switch, so the next successful connect runs a script step.
    StartupAction = saScriptStep;
    SelectHost(entryName);
    return true;
}

void TMainForm::CloseProgram()
{
    // Queued, so the calling handler finishes before the window closes.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::postSendNext()
{
    // The queue is pumped on a later turn, outside the caller, and guarded.
    QMetaObject::invokeMethod(this, [this] { Guarded([this] { PumpCommandQueue(); }); }, Qt::QueuedConnection);
}

void TMainForm::showCommand(const QString &text)
{
    // The frame's control characters (STX, CR, LF, SUB) have no picture in the panel.
    QString shown = text;
    shown.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    // The timestamped text is kept so each timer tick can append the wait time to it.
    m_commandShown = DateTimeText(QDateTime::currentDateTime()) + QLatin1Char(' ') + shown;
    m_panels.at(spCommand)->setText(m_commandShown);
}
