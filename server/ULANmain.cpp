/*
 * Runs the server's main window: a plain-text memo that serves as the terminal to the station,
 * seven status panels, the menus and the settings dialog. All of them are wired to the
 * BusDispatcher, which hands out the port, the log and the client connections. Each memo line
 * carries a user state: ServerLineState for the server's own lines, StationLineState for station
 * output, and -1 for what the operator typed. On Enter, only lines in neither of the first two
 * states are sent. Station bytes that arrive outside a request are buffered and inserted by a
 * short timer, and every other insertion first calls InsertEcho so the memo keeps arrival order.
 */
#include "ULANmain.h"

#include "Clock.h"
#include "CodePage.h"
#include "MemoDocument.h"
#include "OXAunit.h"
#include "ProgramFolder.h"
#include "SvrUnit.h"
#include "SysFkts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QNetworkInterface>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

// The host's first IPv4 address is taken from its interfaces, not from a name lookup that
// could stall the start without a name service.
QString HostInfoText()
{
    // The host name is cut to 128 characters; without a non-loopback IPv4 address the text holds
    // only the name and the library version.
    const QString host = QHostInfo::localHostName().left(128);
    const QString library = QString("Qt %1").arg(qVersion());
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return QString("%1 %2 VER:%3").arg(host, a.toString(), library);
    return QString("%1 VER:%2").arg(host, library);
}

QString PrintHeaderText(const QString &caption, const QString &text, const QDateTime &when)
{
    // The format is "caption - text - dd.MM.yyyy hh:mm", and an empty text leaves two dashes side
    // by side.
    return QString("%1 - %2 - %3").arg(caption, text, when.toString("dd.MM.yyyy hh:mm"));
}

namespace {

// Memo files hold ANSI text; a file larger than the memo holds is refused.
QString OpenMemoFile(const QString &fileName, TextFileReader &reader)
{
    QString error = reader.Open(fileName, TextFileReader::Ansi);
    // An error text from Open is kept as it is. Only a file that opened is checked against
    // MaxMemoCharacters, and an empty result means success.
    if (error.isEmpty() && reader.Size() > MaxMemoCharacters)
        error = QString("%1 is too large (%2 Byte, at most %3 Byte)").arg(fileName).arg(reader.Size()).arg(MaxMemoCharacters);
    return error;
}

QString SaveMemoFile(const QString &fileName, const QByteArray &bytes)
{
    return WriteFileAtomically(fileName, bytes);
}

} // namespace

// RS232Modem1 and m_log are bound to parts of m_dispatcher in the initializer list, so
// m_dispatcher must be declared before them in the class.
TULANForm::TULANForm(QWidget *parent)
    : QMainWindow(parent),
      RS232Modem1(m_dispatcher.Port()),
      m_ini(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI"),
      m_log(m_dispatcher.Log())
{
    Memo1 = new QPlainTextEdit(this);
    Memo1->setFont(QFont("Courier New", 10));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Station output and log lines keep coming as long as the server runs: the oldest go.
    Memo1->setMaximumBlockCount(MaxMemoLines);
    // The filter catches Enter and, while the modem dials, every typed character (see
    // eventFilter).
    Memo1->installEventFilter(this);
    Memo1->setProperty(HelpContextProperty, 100);
    setCentralWidget(Memo1);
    m_document = new MemoDocument(this, Memo1, CaptionText, OpenMemoFile, SaveMemoFile);
    m_document->ShowFileError = [this](const QString &error) { QMessageBox::warning(this, windowTitle(), error); };
    m_document->ShowSearchResult = [this](bool found, const QString &text) { ShowFound(found, text); };
    // Panel 0 shows the port, 1 the bus, 2 the caret position and 6 the hints; only panel 6
    // stretches.
    const int widths[7] = {160, 150, 60, 50, 50, 50, 50};
    for (int i = 0; i < 7; ++i) {
        StatusPanels.at(i) = new QLabel(this);
        StatusPanels.at(i)->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels.at(i), i == 6 ? 1 : 0);
    }
    // The timer is single-shot and is started only when it is not running, so a burst of echo is
    // inserted EchoDelayMs after its first bytes.
    m_echoTimer = new QTimer(this);
    m_echoTimer->setSingleShot(true);
    m_echoTimer->setInterval(EchoDelayMs);
    connect(m_echoTimer, &QTimer::timeout, this, &TULANForm::InsertEcho);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TULANForm::Timer1Timer);
    resize(709, 416);
    CreateMenus();

    connect(&m_log, &ServerLog::MemoLine, this, &TULANForm::AddMemoLine);
    // Every edit reaches MarkOperatorLines, which ignores the server's own insertions by their
    // flags.
    connect(Memo1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { MarkOperatorLines(position, added); });
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_addingReply)
            ShowCaretPosition();
    });
    BusDispatcher *d = &m_dispatcher;
    connect(d, &BusDispatcher::TerminalReply, this, &TULANForm::DeliverTerminalReply);
    connect(d, &BusDispatcher::TerminalEcho, this, &TULANForm::EchoToTerminal);
    connect(d, &BusDispatcher::TerminalEnter, this, [this] {
        QApplication::beep();
        SendTerminalInput();
    });
    connect(d, &BusDispatcher::PortText, StatusPanels.at(0), &QLabel::setText);
    connect(d, &BusDispatcher::BusText, StatusPanels.at(1), &QLabel::setText);
    connect(d, &BusDispatcher::LineState, this, [this](int panel, const QString &text) { StatusPanels.at(panel)->setText(text); });
    connect(d, &BusDispatcher::ModemStep, this, &TULANForm::SettingsDialogStatus);
    connect(d, &BusDispatcher::DialogCaption, this, [this](const QString &text) {
        if (m_formSchnitt)
            m_formSchnitt->setWindowTitle(text);
    });
    connect(d, &BusDispatcher::SettingsRequested, this, &TULANForm::KonfigurierenClick);
    // Queued: the request may come from inside a handler of the port or the connections.
    connect(d, &BusDispatcher::CloseRequested, this, &QWidget::close, Qt::QueuedConnection);
    connect(d, &BusDispatcher::Closed, this, &TULANForm::Closed);
    // FormCreate starts the dispatcher with the file's settings before CreateSettingsDialog reads
    // m_dispatcher.Current(), so the dialog opens with those settings. m_formSchnitt exists from
    // here on, and Closed relies on that.
    FormCreate();
    CreateSettingsDialog();
    // ApplicationShortcut makes F1 work in the settings dialog as well.
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, [this] { ShowHelpStatus(SvrUnit::ApplicationHelp()); });
}

TULANForm::~TULANForm() = default;

void TULANForm::CreateMenus()
{
    // Every object name here must match a component in ServerMenuTexts; ApplyMenuTexts then
    // replaces these German captions with the current language's texts.
    QMenu *datei = menuBar()->addMenu("&Terminal");
    datei->setObjectName("Datei");
    datei->addAction("&Neu", this, &TULANForm::FileNew)->setObjectName("Neu");
    datei->addAction("Ö&ffnen", this, &TULANForm::FileOpen)->setObjectName("Oeffne");
    datei->addAction("&Speichern", this, &TULANForm::FileSave)->setObjectName("Speichern1");
    datei->addAction("Speichern &unter", this, &TULANForm::FileSaveAs)->setObjectName("Speichernunter1");
    datei->addSeparator();
    datei->addAction("&Drucken", this, &TULANForm::FilePrint)->setObjectName("Drucken1");
    datei->addSeparator();
    Automatischbeenden1 = datei->addAction("Automatisch beenden", this, &TULANForm::Automatischbeenden1Click);
    Automatischbeenden1->setObjectName("Automatischbeenden1");
    Automatischbeenden1->setCheckable(true);
    datei->addAction("&Beenden", this, &QWidget::close)->setObjectName("Beenden1");
    QMenu *bearbeiten = menuBar()->addMenu("&Bearbeiten");
    bearbeiten->setObjectName("Bearbeiten1");
    bearbeiten->addAction("&Rückgängig", QKeySequence("Ctrl+Z"), Memo1, &QPlainTextEdit::undo)->setObjectName("Undo1");
    bearbeiten->addSeparator();
    bearbeiten->addAction("A&usschneiden ", QKeySequence("Ctrl+X"), Memo1, &QPlainTextEdit::cut)
        ->setObjectName("Ausschneiden1");
    bearbeiten->addAction("&Kopieren", QKeySequence("Ctrl+C"), Memo1, &QPlainTextEdit::copy)
        ->setObjectName("Kopieren1");
    bearbeiten->addAction("E&infügen", QKeySequence("Ctrl+V"), Memo1, &QPlainTextEdit::paste)
        ->setObjectName("Einfgen1");
    bearbeiten->addAction("Lös&chen", QKeySequence("Ctrl+Del"), this, &TULANForm::Lschen1Click)
        ->setObjectName("Lschen1");
    bearbeiten->addSeparator();
    bearbeiten->addAction("&Suchen", QKeySequence("Ctrl+F"), this, &TULANForm::Suchen1Click)->setObjectName("Suchen1");
    bearbeiten->addAction("&Ersetzen", QKeySequence("Ctrl+R"), this, &TULANForm::Ersetzen1Click)
        ->setObjectName("Ersetzen1");
    bearbeiten->addSeparator();
    bearbeiten->addAction("&Alles markieren", Memo1, &QPlainTextEdit::selectAll)->setObjectName("AllesMarkieren1");
    QMenu *daten = menuBar()->addMenu("&Datenübertragung");
    daten->setObjectName("DatenUebertragung");
    daten->addAction("&Konfigurieren", QKeySequence("Ctrl+K"), this, &TULANForm::KonfigurierenClick)
        ->setObjectName("Konfigurieren");
    daten->addAction("Ein&stellung speichern", QKeySequence("Ctrl+S"), this,
                     &TULANForm::Einstellungspeichern1Click)->setObjectName("Einstellungspeichern1");
    daten->addSeparator();
    daten->addAction("Über&tragung abbrechen", QKeySequence("Alt+Backspace"), this,
                     &TULANForm::CancelTransfer)->setObjectName("bertragungabbrechen1");
    daten->addAction("Übertr&agungsrate abgleichen", this, &TULANForm::Autoabgleich1Click)
        ->setObjectName("Autoabgleich1");
    QMenu *optionen = menuBar()->addMenu("Opt&ionen");
    optionen->setObjectName("Optionen1");
    ProtokollFile = optionen->addAction("&Protokoll (OXA-LAN)");
    ProtokollFile->setObjectName("ProtokollFile");
    ProtokollMemo = optionen->addAction("P&rotokoll (Server/Client)");
    ProtokollMemo->setObjectName("ProtokollMemo");
    for (QAction *a : {ProtokollFile, ProtokollMemo})
        a->setCheckable(true);
    // Switching bus traffic also writes the program's name, version and date to the file, so a
    // traffic section names the program it came from.
    connect(ProtokollFile, &QAction::triggered, this, [this](bool on) {
        m_log.SetBusTraffic(on);
        const QString exe = QCoreApplication::applicationFilePath();
        m_log.FileOnly(QString("%1 VER:%2 vom %3").arg(QFileInfo(exe).fileName(), FileVersionText(exe),
                                                       FileDateText(exe, false)));
    });
    connect(ProtokollMemo, &QAction::triggered, this, [this](bool on) { m_log.SetMemoCopy(on); });
    optionen->addSeparator();
    QMenu *sprache = optionen->addMenu("&Sprache");
    sprache->setObjectName("Sprache1");
    const char *const languages[] = {"Deutsch1", "Englisch1", "Italienisch1", "Portugiesisch1"};
    // k indexes languages[] directly, so laGer to laPor must be the values 0 to 3 in this order.
    for (int k = laGer; k <= laPor; ++k) {
        sprache->addAction(languages[k], this, [this, k] { LanguageClick(TLanguage(k)); })
            ->setObjectName(languages[k]);
    }
    QMenu *hilfe = menuBar()->addMenu("&Hilfe");
    hilfe->setObjectName("Hilfe1");
    hilfe->addAction("&Inhalt", this, &TULANForm::InhaltClick)->setObjectName("Inhalt");
    hilfe->addAction("In&formation", this, &TULANForm::Info1Click)->setObjectName("Info1");
}

void TULANForm::FormCreate()
{
    const QString logBase = ProgramFolder::dataFolder() + ProgramFolder::executableName();
    m_log.File().SetFileName(logBase + ".LOG");
    m_log.File().SetRollover(logBase + ".OLD", MaxLogBytes);
    // Each start removes the previous log file.
    m_log.File().RemoveFile();
    AddMemoLine(m_ini.FileName());
    if (!m_ini.LoadError().isEmpty())
        m_log.Message("ERROR: " + m_ini.LoadError(), true);   // the defaults are used
    setWindowTitle("DULANIP");
    QApplication::setApplicationDisplayName(QString());

    // A new file is written before Read, so a first start reads its values, such as BAUDRATE
    // B_9600 instead of Read's default B_300.
    const bool newFile = !m_ini.FileExists();
    if (newFile)
        ServerSettings::WriteNewFile(m_ini, DefaultLanguage());
    const ServerSettings settings = ServerSettings::Read(m_ini);
    if (settings.protokoll)
        setWindowTitle("DULANIP " + m_log.File().FileName());
    m_dispatcher.Start(settings);
    ApplyLanguage();
    Automatischbeenden1->setChecked(Settings().autoProgEnde);

    m_log.Message("NAME: " + HostInfoText(), true);
    ClientConnections &clients = m_dispatcher.Clients();
    // Read keeps TCPIPPORT within 0..65535, so the cast loses nothing.
    if (clients.Listen(quint16(Settings().tcpPort)))
        m_log.Message(QString("Port   : %1").arg(clients.ServerPort()), true);
    else
        m_log.Message(QString("TCP/IP-ERROR: %1").arg(clients.ErrorString()), true);

    const QString exe = QCoreApplication::applicationFilePath();
    m_log.FileOnly(exe + " started!");
    m_log.FileOnly(WindowsVersionText());
    m_log.FileOnly(QString("VERSION: %1 %2").arg(FileVersionText(exe), FileDateText(exe, false)));
    m_log.FileOnly(QString("TIMEOUT: %1/%2").arg(Settings().ulanTimeout).arg(Timer1->interval()));
    m_log.FileOnly("SERIELL: " + RS232Modem1.SeriString() + " " + RS232Modem1.Device());
    // A Port() of 0 means that no port is open.
    if (RS232Modem1.Port() == 0)
        m_log.FileOnly("SER-ERR: " + RS232Modem1.ErrString());
    for (const QString &fallback : RS232Modem1.Fallbacks())
        m_log.FileOnly("SER-SUBST: " + fallback);
    if (ProgramFolder::usesFallback())
        m_log.FileOnly("DATA FOLDER: " + ProgramFolder::dataFolder());
    for (const char *section : {"PROGRAMM", "SERIELL", "MODEM"})
        LogIniSection(section);

    Timer1->start();
    if (RS232Modem1.Port() > 0) {
        m_dispatcher.SetIdle();
        // Enter on the empty line below what the memo holds: the station answers with its prompt.
        Memo1->moveCursor(QTextCursor::End);
        m_addingReply = true;
        // The appended block keeps the default state -1, so SendTerminalInput finds an operator
        // line with nothing in it. If an empty last line was already there, it is sent when
        // unmarked, and otherwise the empty fallback line goes; either way the station gets an
        // empty line.
        if (!Memo1->textCursor().block().text().isEmpty())
            Memo1->appendPlainText(QString());
        m_addingReply = false;
        Memo1->moveCursor(QTextCursor::End);
        SendTerminalInput();
    }
}

void TULANForm::LogIniSection(const QString &section)
{
    // The section is built into one text so that it becomes a single file entry, with CR LF
    // between its lines.
    QString text = QString("[%1]\r\n").arg(section);
    for (const QString &line : m_ini.ReadSectionValues(section))
        text += line + "\r\n";
    m_log.FileOnly(text);
}

// A request on the bus is answered, or given up at its bus timeout, before the server goes;
// then the dispatcher closes the port and the connections, and the window closes once it is done.
void TULANForm::closeEvent(QCloseEvent *event)
{
    // Closed sets m_closed and calls close() again, and only that call is accepted.
    if (m_closed) {
        event->accept();
        return;
    }
    event->ignore();
    // While a request is on the bus the close is refused; m_closeWaits makes the wait get logged
    // on the first refusal only.
    if (!m_dispatcher.CloseWhenBusFree()) {
        if (!std::exchange(m_closeWaits, true))
            m_log.Message("CLOSE: waiting for the request on the bus", true);
        return;
    }
    // m_closing stops a second close from calling Close again while the dispatcher shuts down.
    if (std::exchange(m_closing, true))
        return;
    Timer1->stop();
    m_dispatcher.Close();
}

void TULANForm::Closed()
{
    m_closed = true;
    // A window of its own: left open, it would keep the program running.
    m_formSchnitt->hide();
    m_log.FileOnly("DULAN CLOSED");
    // Flush writes what waits at once rather than after the flush timer.
    m_log.Flush();
    close();
}

void TULANForm::Einstellungspeichern1Click()
{
    ServerSettings settings = m_dispatcher.Current();
    if (RS232Modem1.Port() == 0)
        settings.port.port = 1;   // no port is open
    if (!settings.Save(m_ini))
        m_log.Message("INI NOT SAVED: " + m_ini.FileName(), true);
}

void TULANForm::Automatischbeenden1Click()
{
    // The check mark follows the dispatcher's setting, not the action's own toggle.
    m_dispatcher.SetAutoProgEnde(!Settings().autoProgEnde);
    Automatischbeenden1->setChecked(Settings().autoProgEnde);
}

void TULANForm::KonfigurierenClick()
{
    showNormal();
    raise();
    m_formSchnitt->show();
    m_formSchnitt->raise();
    m_formSchnitt->activateWindow();
}

void TULANForm::Info1Click()
{
    // The About box is created on first use and then reused.
    if (!m_about)
        m_about = new TFormAbout(Settings().aboutIconUrl, Settings().aboutLinkUrl, this);
    m_about->exec();
}

void TULANForm::DeliverTerminalReply(const QByteArray &reply, bool firstPart)
{
    // Pending echo goes in first, so it stays ahead of the reply.
    InsertEcho();
    QString text = OemToUnicode(reply);
    // A reply's first part drops one leading CR LF, so it does not begin with an empty line.
    if (firstPart && text.startsWith("\r\n"))
        text.remove(0, 2);
    m_addingReply = true;
    while (!text.isEmpty()) {
        const QString line = CutLine(text);
        // Each line becomes blocks of at most MaxMemoLineLength characters, and from == 0 lets an
        // empty line still give one block. With a limit of 100, a 250-character line gives blocks
        // of 100, 100 and 50.
        for (qsizetype from = 0; from == 0 || from < line.size(); from += MaxMemoLineLength) {
            Memo1->appendPlainText(line.mid(from, MaxMemoLineLength));
            // Station lines are marked so that Enter never sends them back.
            Memo1->document()->lastBlock().setUserState(StationLineState);
        }
    }
    TrimMemo();
    m_addingReply = false;
}

void TULANForm::AddMemoLine(const QString &line)
{
    InsertEcho();
    m_addingReply = true;
    Memo1->appendPlainText(line);
    // Server lines are marked so that Enter skips them and echo starts below them.
    Memo1->document()->lastBlock().setUserState(ServerLineState);
    TrimMemo();
    m_addingReply = false;
}

// What the operator types, pastes or loads is the operator's, whatever the line held before.
void TULANForm::MarkOperatorLines(int position, int added)
{
    // m_addingReply and m_echoing mark the program's own insertions, which keep the states they
    // set.
    if (m_addingReply || m_echoing)
        return;
    const QTextDocument *memo = Memo1->document();
    // Every block from the one at position through the one at position + added becomes -1, the
    // operator's.
    const QTextBlock last = memo->findBlock(position + added);
    for (QTextBlock b = memo->findBlock(position); b.isValid(); b = b.next()) {
        b.setUserState(-1);
        if (b == last)
            break;
    }
}

// The oldest lines go once the memo holds more than MaxMemoCharacters, an eighth of it at a
// time, so that a chatty station neither fills the memory nor pays for a removal per line.
void TULANForm::TrimMemo()
{
    QTextDocument *memo = Memo1->document();
    if (memo->characterCount() <= MaxMemoCharacters)
        return;
    // The block at characterCount minus 7/8 of the maximum is removed together with everything
    // before it, unless it is the last block, which stays. With a maximum of 800 and 1000
    // characters, everything up to and including the block holding position 300 goes.
    const QTextBlock keep = memo->findBlock(memo->characterCount() - MaxMemoCharacters * 7 / 8);
    QTextCursor cursor(memo);
    cursor.setPosition(keep.next().isValid() ? keep.next().position() : keep.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Bytes that come while no request is on the bus, typed into the memo a moment later together
// with what follows them: a burst costs one insertion of its newest MaxMemoCharacters.
void TULANForm::EchoToTerminal(const QByteArray &bytes)
{
    // Bytes pass through m_echoFrames, the OEM conversion and m_echoFilter in turn, and the buffer
    // keeps only its newest MaxMemoCharacters.
    m_echo += m_echoFilter.Take(OemToUnicode(m_echoFrames.Take(bytes)));
    if (m_echo.size() > MaxMemoCharacters)
        m_echo.remove(0, m_echo.size() - MaxMemoCharacters);
    if (!m_echoTimer->isActive())
        m_echoTimer->start();
}

void TULANForm::InsertEcho()
{
    // The timer is stopped first, so a call from a reply or from Enter also cancels the pending
    // insertion.
    m_echoTimer->stop();
    if (m_echo.isEmpty())
        return;
    // m_echoing keeps MarkOperatorLines and the key filter out of this insertion.
    m_echoing = true;
    QTextCursor cursor = Memo1->textCursor();
    cursor.movePosition(QTextCursor::End);
    // One edit block makes the whole insertion a single undo step.
    cursor.beginEditBlock();
    // Echo never continues a server line; it starts on a new line below it.
    if (cursor.block().userState() == ServerLineState)
        cursor.insertBlock();
    // Station output on a line the operator began leaves it the operator's.
    QTextBlock first = cursor.block();
    if (first.text().isEmpty())
        first.setUserState(StationLineState);
    QString run;   // printable characters up to the next CR
    for (QChar c : std::exchange(m_echo, {})) {
        if (c == QLatin1Char('\r')) {
            InsertStationText(cursor, std::exchange(run, {}));
            cursor.insertBlock();
        } else if (c == QLatin1Char('\n')) {
            // A late reply frame begins a line of its own (the station's own LF bytes are gone).
            InsertStationText(cursor, std::exchange(run, {}));
            if (cursor.positionInBlock() > 0)
                cursor.insertBlock();
        } else if (c.unicode() >= 32) {
            run.append(c);
        }
    }
    InsertStationText(cursor, run);
    // Every block that the insertion created is a station line.
    for (QTextBlock b = first.next(); b.isValid(); b = b.next())
        b.setUserState(StationLineState);
    cursor.endEditBlock();
    Memo1->setTextCursor(cursor);
    TrimMemo();
    m_echoing = false;
}

// A line that reaches MaxMemoLineLength goes on in a new one: a station that sends no line
// break would otherwise make every byte lay out the whole line again.
void TULANForm::InsertStationText(QTextCursor &cursor, const QString &text)
{
    for (QStringView rest(text); !rest.isEmpty();) {
        // room is what the current block can still take, and at the limit a new block starts. With
        // 3 characters of room and 10 to insert, 3 go on this line and 7 on a new one.
        const qsizetype room = MaxMemoLineLength - cursor.positionInBlock();
        if (room <= 0) {
            cursor.insertBlock();
            continue;
        }
        cursor.insertText(rest.left(room).toString());
        rest = rest.mid(std::min(room, rest.size()));
    }
}

void TULANForm::ShowCaretPosition()
{
    const QTextCursor c = Memo1->textCursor();
    // Both the block number and the column count from 0.
    StatusPanels.at(2)->setText(QString("%1;%2").arg(c.blockNumber()).arg(c.positionInBlock()));
}

void TULANForm::QueueTerminalLine(const QByteArray &text)
{
    m_dispatcher.QueueTerminalLine(text);
}

// Enter, also as a cancel acts it out: the caret's line, or each line of the selection, as the
// memo shows it. A line the server wrote itself never goes; when none is left, an empty line
// does, as on a line with nothing in it, and the station answers with its prompt.
void TULANForm::SendTerminalInput()
{
    InsertEcho();
    const QTextCursor cursor = Memo1->textCursor();
    const QTextDocument *memo = Memo1->document();
    // Without a selection, first and last are both the caret's block, and the whole line goes.
    const QTextBlock first = memo->findBlock(cursor.selectionStart());
    const QTextBlock last = memo->findBlock(cursor.selectionEnd());
    bool queued = false;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (b.userState() != ServerLineState && b.userState() != StationLineState) {
            // Of the first and the last line only the part selected.
            const int from = cursor.hasSelection() && b == first ? cursor.selectionStart() - b.position() : 0;
            // b.length() also counts the block separator, and mid stops at the end of the text.
            const int to = cursor.hasSelection() && b == last ? cursor.selectionEnd() - b.position() : b.length();
            QueueTerminalLine(UnicodeToOem(b.text().mid(from, to - from)));
            queued = true;
        }
        if (b == last)
            break;
    }
    if (!queued)
        QueueTerminalLine(QByteArray());
    if (!RS232Modem1.InResponseMode())
        m_dispatcher.SendNext();
}

void TULANForm::CancelTransfer()
{
    m_dispatcher.CancelTransfer();
}

bool TULANForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress && !m_echoing) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // While the modem dials, typed characters go straight to it.
        if (RS232Modem1.InResponseMode() && !key->text().isEmpty()) {
            const QByteArray bytes = UnicodeToOem(key->text());
            RS232Modem1.Write(bytes.constData(), int(bytes.size()));
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SendTerminalInput();
            // The key is consumed, so Enter never breaks the memo line.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TULANForm::Timer1Timer()
{
    m_dispatcher.Tick();
}

void TULANForm::Autoabgleich1Click()
{
    m_dispatcher.ToggleAdjustment();
}

void TULANForm::DialOrHangUp(const QString &number)
{
    m_dispatcher.DialOrHangUp(number);
}

void TULANForm::FileNew()
{
    // "Untitled" is the name FileSave checks before it asks for a file name.
    m_memoFile = "Untitled";
    setWindowTitle(QApplication::applicationName());
    Memo1->clear();
    Memo1->document()->setModified(false);
}

// False when the operator cancels.
bool TULANForm::QuerySaveMemo()
{
    if (!Memo1->document()->isModified())
        return true;
    // Yes saves and goes on, No goes on unsaved, and Cancel stops the caller.
    const auto answer = QMessageBox::question(this, windowTitle(), QString("Save changes to %1?").arg(m_memoFile),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        FileSave();
    return true;
}

void TULANForm::FileOpen()
{
    if (!QuerySaveMemo())
        return;
    const QString name = QFileDialog::getOpenFileName(this, CaptionText(200), ProgramFolder::dataFolder(),
                                                      NameFilters(CaptionText(202)).join(";;"));
    if (!name.isEmpty() && LoadMemo(name))
        Memo1->setFocus();
}

bool TULANForm::LoadMemo(const QString &fileName)
{
    if (!m_document->Open(fileName))
        return false;
    // The name and the title change only after a successful load.
    m_memoFile = fileName;
    setWindowTitle(QApplication::applicationName());
    return true;
}

void TULANForm::FileSave()
{
    if (m_memoFile == "Untitled")
        FileSaveAs();
    else
        SaveMemo(m_memoFile);
}

void TULANForm::FileSaveAs()
{
    // The dialog asks before a file is overwritten.
    const QString name = QFileDialog::getSaveFileName(this, CaptionText(200),
                                                      ProgramFolder::dataFolder() + CaptionText(201),
                                                      NameFilters(CaptionText(202)).join(";;"));
    // The memo's name changes only when the save succeeded.
    if (!name.isEmpty() && SaveMemo(name))
        m_memoFile = name;
}

bool TULANForm::SaveMemo(const QString &fileName)
{
    return m_document->Save(fileName);
}

void TULANForm::FilePrint()
{
    // The caption may hold the log's path; a proposed PDF file is named after the program.
    m_document->Print(QApplication::applicationName(),
                      PrintHeaderText(windowTitle(), QString(), QDateTime::currentDateTime()), 1);
}

void TULANForm::Lschen1Click()
{
    Memo1->clear();
}

void TULANForm::Suchen1Click()
{
    m_document->ShowDialog(TFindDialog::Find, false);
}

void TULANForm::Ersetzen1Click()
{
    m_document->ShowDialog(TFindDialog::Replace, false);
}

void TULANForm::ShowFound(bool found, const QString &text)
{
    // A match is shown in the memo, with the window brought to the front.
    if (found) {
        raise();
        activateWindow();
        Memo1->setFocus();
        Memo1->ensureCursorVisible();
        return;
    }
    QMessageBox::information(this, windowTitle(), QString("Text \"%1\" not found !").arg(text));
}

void TULANForm::CreateSettingsDialog()
{
    // The dialog is built from the current settings and the port text, and its requests go to the
    // dispatcher either directly or through this window's handlers.
    m_formSchnitt = std::make_unique<TFormSchnitt>(m_dispatcher.Current(), RS232Modem1.SeriString(), m_log);
    TFormSchnitt *dialog = m_formSchnitt.get();
    connect(dialog, &TFormSchnitt::ApplyRequested, &m_dispatcher, &BusDispatcher::Apply);
    connect(dialog, &TFormSchnitt::DialListChanged, &m_dispatcher, &BusDispatcher::SetDialList);
    connect(dialog, &TFormSchnitt::HangUpRequested, &m_dispatcher, &BusDispatcher::HangUp);
    connect(dialog, &TFormSchnitt::SaveRequested, this, &TULANForm::Einstellungspeichern1Click);
    connect(dialog, &TFormSchnitt::DialRequested, this, &TULANForm::DialOrHangUp);
    connect(dialog, &TFormSchnitt::AutoAdjustRequested, this, &TULANForm::Autoabgleich1Click);
    connect(dialog, &TFormSchnitt::HintShown, this, &TULANForm::ApplicationHint);
}

void TULANForm::ApplyLanguage()
{
    // The language comes from the dispatcher's settings, so LanguageClick sets it there first.
    SvrUnit::SetLanguage(LanguageFromSetting(Settings().language));
    SvrUnit::ApplyMenuTexts(this);
}

void TULANForm::LanguageClick(TLanguage language)
{
    m_dispatcher.SetLanguage(language);
    if (!SvrUnit::SwitchLanguage(language, m_ini))
        m_log.Message("INI NOT SAVED: " + m_ini.FileName(), true);
    ApplyLanguage();
    if (m_formSchnitt)
        m_formSchnitt->ApplyLanguage();
    m_document->ApplyTexts();
}

void TULANForm::InhaltClick()
{
    ShowHelpStatus(SvrUnit::ShowHelp(0));
}

// Status panel 0 of the settings dialog shows the modem's steps.
void TULANForm::SettingsDialogStatus(const QString &text)
{
    if (m_formSchnitt)
        m_formSchnitt->SetStatusText(text);
}

// A missing help file is reported on the status bar of the window in front.
void TULANForm::ShowHelpStatus(const QString &missing)
{
    if (missing.isEmpty())
        return;
    if (m_formSchnitt && m_formSchnitt->isActiveWindow())
        m_formSchnitt->SetStatusText(missing);
    else
        StatusPanels.at(6)->setText(missing);
}

void TULANForm::ApplicationHint(const QString &hint)
{
    StatusPanels.at(6)->setText(hint);
    // Hints reach both the main window's panel 6 and the settings dialog.
    if (m_formSchnitt)
        m_formSchnitt->SetStatusHint(hint);
}

// Hints go to the hint panels instead of covering the whole status bar.
bool TULANForm::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        ApplicationHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}
