// The transfer window's scripts: their checks, steps and keywords.

#include "TransForm.h"

#include "ChildHost.h"
#include "ClientMessages.h"
#include "ClientTexts.h"
#include "Clock.h"
#include "ParaGrid.h"
#include "ProgramFolder.h"
#include "StationIdent.h"
#include "SysFkts.h"
#include "TransScript.h"

#include <QDateTime>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

namespace {

using namespace TransTextId;

// Delay between the retries that ScriptStation posts while an automatic run waits for the host
// connection.
constexpr int ConnectionPollMs = 100;

} // namespace

// Loads the script into ListBox1, whose rows then serve as the program: m_scriptLine is the index
// of the next row to run. Every line's keyword is checked before any step acts, so a script with a
// bad line never starts. On a failed read or an unknown line it calls StopScript and returns
// false; on success it posts the first step and returns true.
bool TTransForm::StartScript(const QString &fileName, bool autoClose)
{
    m_autoClose = autoClose;
    PageControl1->setTabVisible(2, true);
    PageControl1->setCurrentWidget(ListBox1);
    ListBox1->clear();
    QString error;
    const std::optional<QStringList> lines = ReadScriptFile(fileName, &error);
    if (!lines) {
        StopScript(error);
        return false;
    }
    ListBox1->addItems(*lines);
    if (const int line = FirstUnknownLine(*lines); line > 0) {
        // FirstUnknownLine counts from 1, so an unknown keyword in the third line gives 3 and
        // selects row 2.
        ListBox1->setCurrentRow(line - 1);
        StopScript(QStringLiteral("Unknown command in line %1").arg(line));
        return false;
    }
    // Both folders end in '/', so ScriptPath and ScriptSave can append an argument directly. PATH
    // later replaces only the save folder, as written, so its text needs its own trailing
    // separator for SAVE names to append cleanly.
    m_loadFolder = m_saveFolder = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    m_scriptLine = 0;
    m_script = ScriptState::Running;
    PostScriptStep();
    return true;
}

void TTransForm::PostScriptStep()
{
    // The flag marks one pending own step. WMScriptStep(true) ignores a call without it, so each
    // post runs at most one line. The zero-delay timer runs the step after the current handler
    // returns, so steps never nest.
    m_stepPosted = true;
    QTimer::singleShot(0, this, [this] { Guard([this] { WMScriptStep(true); }); });
}

void TTransForm::StopScript(const QString &message)
{
    // Any step already posted finds the state no longer Running and returns without acting.
    m_script = ScriptState::Stopped;
    ShowError(message);
}

bool TTransForm::event(QEvent *event)
{
    // The main window's step once its host is connected.
    if (ChildMessage::isChildMessage(event) && static_cast<ChildMessage *>(event)->message() == WM_SCRIPT_STEP) {
        Guard([this] { WMScriptStep(false); });
        return true;
    }
    return TChildForm::event(event);
}

// Runs one script line per call. m_scriptLine is advanced before the line acts, so a handler that
// must retry (ScriptStation) steps it back. Empty and PATH lines post the next step at once, LOAD
// and SAVE post it after their work, STATION continues through Identify, and HOST leaves the next
// step to the main window's message. Past the last row the state becomes Finished and the title
// shows the time; an automatic run pauses 2 s and then closes the program.
void TTransForm::WMScriptStep(bool own)
{
    // The window's own steps while the script runs; the main window's once its host is connected.
    if (own ? (!m_stepPosted || m_script != ScriptState::Running) : m_script != ScriptState::WaitingHost)
        return;
    // Cleared before the line acts so that the line's handler can post the next step.
    m_stepPosted = false;
    // A step from the main window also turns WaitingHost back into Running here.
    m_script = ScriptState::Running;
    if (m_scriptLine >= ListBox1->count()) {
        m_script = ScriptState::Finished;
        setWindowTitle(FormatText(CaptionText(SharedTextId::ScriptDone), {DateTimeText(QDateTime::currentDateTime())}));
        if (m_autoClose) {
            programClock().pause(2000);
            Host().CloseProgram();
        }
        return;
    }
    ListBox1->setCurrentRow(m_scriptLine);
    const ScriptLine line = SplitScriptLine(ListBox1->item(m_scriptLine)->text());
    ++m_scriptLine;
    switch (KeywordOf(line.keyword)) {
    case ScriptKeyword::Empty:
        PostScriptStep();
        break;
    case ScriptKeyword::Load:
        ScriptLoad(line.argument);
        break;
    case ScriptKeyword::Save:
        ScriptSave(line.argument);
        break;
    case ScriptKeyword::Station:
        ScriptStation(line.argument);
        break;
    case ScriptKeyword::Path:
        m_saveFolder = QString(line.argument).replace(QLatin1Char('\\'), QLatin1Char('/'));
        PostScriptStep();
        break;
    case ScriptKeyword::Host:
        ScriptHost(line.argument);
        break;
    case ScriptKeyword::Unknown:
        // m_scriptLine has already been advanced, so it equals the 1-based number of the line just
        // read.
        StopScript(QStringLiteral("Unknown command in line %1").arg(m_scriptLine));
        break;
    }
}

// The file name is taken relative to the load folder. The table is read as OEM text, loaded into
// the grid, and the grid page is shown before the next step.
void TTransForm::ScriptLoad(const QString &argument)
{
    const QString file = ScriptPath(m_loadFolder, argument);
    QString error;
    const std::optional<QStringList> rows = ReadCommandTable(file, &error);
    if (!rows) {
        StopScript(QStringLiteral("File >%1< not found").arg(file));
        return;
    }
    setWindowTitle(QStringLiteral("FILE: %1").arg(file));
    // A script does not run a table it could not take whole.
    if (const QString cut = FillGridFromList(*rows); !cut.isEmpty()) {
        StopScript(cut);
        return;
    }
    PageControl1->setCurrentWidget(TransGrid);
    PostScriptStep();
}

void TTransForm::ScriptSave(const QString &argument)
{
    const QString file = StampedFileName(m_saveFolder + QString(argument).replace(QLatin1Char('\\'), QLatin1Char('/')),
                                         QDateTime::currentDateTime());
    setWindowTitle(QStringLiteral("TO: %1").arg(file));
    QString error;
    // An empty memo splits into one empty string; clearing it writes an empty file instead of a
    // single blank line.
    QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    if (m_autoClose)
        lines = WithoutOkLines(lines);
    if (!SaveScriptLog(file, lines, &error)) {
        StopScript(error);
        return;
    }
    setWindowTitle(QStringLiteral("SAVED TO: ") + file);
    // The memo is cleared after the pause, so the next SAVE holds only the replies that arrive
    // after this one.
    programClock().pause(1000);
    Memo1->clear();
    PostScriptStep();
}

void TTransForm::ScriptStation(const QString &argument)
{
    // An automatic run starts before the connection may be there: the step waits for it.
    if (m_autoClose && !Host().IsConnected()) {
        // The line is run again: stepping back undoes the advance in WMScriptStep, and m_script
        // stays Running, so the retry passes the own-step check. An interactive run skips the wait
        // and goes on without a connection.
        --m_scriptLine;
        m_stepPosted = true;
        QTimer::singleShot(ConnectionPollMs, this, [this] { Guard([this] { WMScriptStep(true); }); });
        return;
    }
    const uint8_t station = ::ScriptStation(argument);
    // ::ScriptStation returns 0 for any text that names no station.
    if (station == 0) {
        StopScript(FormatText(CaptionText(UnknownStation), {argument}));
        return;
    }
    m_steps.TargetStation = station;
    setWindowTitle(QStringLiteral("STATION: %1").arg(StationToText(station)));
    // The station is identified first, as a window opened on it is; the rows follow.
    m_runAfterIdentify = true;
    Identify();
}

void TTransForm::ScriptHost(const QString &argument)
{
    // On success no step is posted here. An automatic run waits for WM_SCRIPT_STEP, and an
    // interactive one ends Stopped without a message.
    if (!Host().ConnectScriptHost(argument)) {
        StopScript(FormatText(CaptionText(UnknownHost), {argument}));
        return;
    }
    // Only the script the main window started at start-up hears of the new connection.
    m_script = m_autoClose ? ScriptState::WaitingHost : ScriptState::Stopped;
}

// The exact path is used when it exists. Otherwise the file name is looked up without regard to
// case in its folder; for example, "tab\a.tbl" can match "tab/A.TBL".
QString TTransForm::ScriptPath(const QString &folder, const QString &argument) const
{
    const QString path = folder + QString(argument).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    return info.exists() ? path : ProgramFolder::findCaseInsensitive(info.path() + QLatin1Char('/'), info.fileName());
}
