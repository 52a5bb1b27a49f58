// The station window's status line: the station's identity at the start of an action, an error in
// red that stays until the next action, and the message boxes shown once the reply is read.
#include "StationForm.h"

#include "ClientTexts.h"
#include "StationIdent.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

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
