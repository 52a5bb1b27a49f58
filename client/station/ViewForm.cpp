#include "ViewForm.h"

#include "ClientTexts.h"
#include "StationCommands.h"
#include "StationIdent.h"

#include <QLabel>
#include <algorithm>

TViewForm::TViewForm(ChildHost &host, int captionId, int helpContext, bool sendPermission, int pollPeriodMs)
    : TStationForm(host, captionId, helpContext, sendPermission),
      m_pollPeriod(std::clamp(pollPeriodMs, 1, 0xFFFF))
{
}

void TViewForm::SetPollPeriod(int periodMs)
{
    m_pollPeriod = std::clamp(periodMs, 1, 0xFFFF);
    if (Polling())
        StartViewPolling();
}

void TViewForm::StartViewPolling()
{
    const QString command = PollCommand();
    if (command.isEmpty())
        StopPolling();
    else
        StartPolling(StationCommand(command, Steps().TargetStation), m_pollPeriod);
}

void TViewForm::LoadFinished(bool)
{
    // Read rights are settled once the steps are done; the view shows its station from now on.
    StartViewPolling();
}

void TViewForm::WMPollReply(const QStringList &reply)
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
            ShowAccessDenied(Meld, Panel1, Steps().UserNumber, akRead, Steps().LocalStation, true);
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
