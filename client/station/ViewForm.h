#pragma once
// The base of the measurement views: a station window whose station, once identified, is asked
// the view's command periodically; those replies (told by their tag) go to PollLines, the steps'
// replies through the station window pattern. Polling follows a station change and ends with
// the window.

#include "StationForm.h"

class TViewForm : public TStationForm
{
    Q_OBJECT
public:
    int PollPeriod() const { return m_pollPeriod; }
    // A new period (1 .. 65535 ms) takes effect at once when polling runs.
    void SetPollPeriod(int periodMs);

protected:
    TViewForm(ChildHost &host, int captionId, int helpContext, bool sendPermission, int pollPeriodMs);

    // The command the view polls (without address); empty: none.
    virtual QString PollCommand() const = 0;
    // The lines of a periodic reply, messages and refusals taken out.
    virtual void PollLines(const QStringList &lines) = 0;

    void LoadFinished(bool writeAllowed) override;
    void WMPollReply(const QStringList &lines) override;
    void StartViewPolling();

private:
    int m_pollPeriod;
    QString m_pollError;   // the message of the last poll reply
};
