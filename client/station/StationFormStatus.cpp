// The station window's status line: the station's identity at the start of an action, an error in
// red that stays until the next action, and the message boxes shown once the reply is read; and
// what a view's periodic replies show on it.
#include "StationForm.h"

#include "ClientTexts.h"
#include "StationCommands.h"
#include "StationIdent.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <algorithm>

void TStationForm::ShowError(const QString &text)
{
    Meld->setTextFormat(Qt::PlainText);
    Meld->setText(text);
    SetStatusColour(Meld, Panel1, Qt::red);
    QueueBox(text);
}

void TStationForm::ShowNotice(const QString &text)
{
    Meld->setTextFormat(Qt::PlainText);
    Meld->setText(text);
    SetStatusColour(Meld, Panel1, ButtonFaceColour());
}

void TStationForm::QueueBox(const QString &text)
{
    // The message box must not run inside the main window's reply reading.
    m_boxes.append(text);
    if (m_boxes.size() > 1)
        return;
    QTimer::singleShot(0, this, [this] {
        // A box runs its own event loop: more boxes may be queued, or the window closed, meanwhile.
        const QPointer<TStationForm> alive(this);
        while (!m_boxes.isEmpty()) {
            ShowErrorBox(this, m_boxes.constFirst());
            if (alive.isNull())
                return;
            m_boxes.removeFirst();
        }
    });
}

void TStationForm::BeginAction()
{
    ShowStationInfo(Meld, Panel1, m_steps.ModelIndex, m_steps.StationName);
}

void TStationForm::ShowStationStatus()
{
    if (!ErrorShown())
        ShowStationInfo(Meld, Panel1, m_steps.ModelIndex, m_steps.StationName);
}

QString TStationForm::PrintTitle() const
{
    return PrintTitleText(windowTitle(), ComboBox1->currentText(), m_steps.ModelIndex);
}

bool TStationForm::ErrorShown() const
{
    return Meld->palette().color(QPalette::Window) == QColor(Qt::red);
}

void TStationForm::ShowHandlerError(const QString &text)
{
    Meld->setText(text);
}

void TStationForm::ShowDenied()
{
    ShowAccessDenied(Meld, Panel1, m_steps.UserNumber, akWrite, m_steps.LocalStation, true);
}

void TStationForm::SetPollPeriod(int periodMs)
{
    m_pollPeriod = std::clamp(periodMs, 1, 0xFFFF);
    if (Polling())
        StartViewPolling();
}

void TStationForm::StartViewPolling()
{
    const QString command = PollCommand();
    if (command.isEmpty())
        StopPolling();
    else
        StartPolling(StationCommand(command, m_steps.TargetStation), m_pollPeriod);
}

void TStationForm::WMPollReply(const QStringList &reply)
{
    QStringList lines;
    // The empty line that begins every reply is no data; empty lines after it are.
    const qsizetype first = !reply.isEmpty() && reply.constFirst().isEmpty() ? 1 : 0;
    QString message;
    for (const QString &line : reply.mid(first)) {
        if (ReplyClassifier::IsMessage(line)) {
            ShowError(line);
            message = line;
        } else if (ReplyClassifier::IsNoAccess(line)) {
            StopPolling();
            SetToolbarState(ToolbarState::NoAccess);
            ShowAccessDenied(Meld, Panel1, m_steps.UserNumber, akRead, m_steps.LocalStation, true);
            AccessRefused();
            return;
        } else {
            lines += line;
        }
    }
    // A poll that goes through again ends the error an earlier poll showed.
    if (message.isEmpty() && !m_pollError.isEmpty() && ErrorShown() && Meld->text() == m_pollError)
        BeginAction();
    m_pollError = message;
    PollLines(lines);
}
