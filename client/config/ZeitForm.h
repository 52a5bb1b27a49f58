#pragma once
// The date and time window: a station's running clock, read once a second; sets the clock of
// that station or of every station on the bus, and writes a clock-synchronisation background
// programme into the station.

#include "StationForm.h"

#include <QDateTime>

class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace ZeitTextId {
constexpr int Caption = 370, StationTime = 371, SendTo = 373, TimeSource = 376, Date = 380, Time = 381,
              Programme = 385, CurrentProgramme = 386, ProposedProgramme = 387, SetClock = 390,
              WriteProgramme = 391;
}

// "A1: Datum~//=13.12.26 19:45:30", or "A1: All, Datum~//=..." for every station.
QString ClockCommand(uint8_t station, bool allStations, const QDateTime &when);
// "B: H5='if 0h0.15, ALL-, Datum~//=x.x.x x:x:x'".
QString ClockSyncProgramme(uint8_t station, int programme);
// The programme line read, up to its '=', with the synchronisation text; a line without '='
// (the station has no such programme) gives "H" and the programme's number in front.
QString ProgrammeProposal(const QString &line, int programme);
// A manual date "dd/mm/yy" (two-digit years in 20yy) and time "hh:mm:ss", fields of one or two
// digits; invalid when either cannot be read.
QDateTime ManualDateTime(const QString &date, const QString &time);

inline constexpr WindowKind wkZeit{11, "Zeit"};

class TZeitForm : public TStationForm
{
    Q_OBJECT
public:
    explicit TZeitForm(ChildHost &host);
    WindowKind Kind() const override { return wkZeit; }

    QLabel *LabStaZeit, *LabelLfdZeit, *LabDat, *LabZeit, *LabHiNr, *LabAkProg, *LabAktProg, *LabPoProg,
        *LabPotProg;
    QGroupBox *RadioSenden, *RadioZeit;
    QLineEdit *MaskDat, *MaskZeit;
    QSpinBox *UpDownHiNr;   // the edit and its up-down
    QAction *BtnZeit, *BtnHinter;
    int ProgrammeNumber = 0;

    void BtnZeitClick();
    void BtnHinterClick();
    void EditHiNrChange();

protected:
    void ApplyWindowTexts() override;
    void StationIdentified() override;
    void LoadFinished(bool writeAllowed) override;
    void TargetChanged() override;
    void WMPollReply(const QStringList &lines) override;

private:
    bool ReadLine(const CommandRecord &head, const QString &line);
    void ModelRead();
    void Identified();
    void StartClockPolling();
};
