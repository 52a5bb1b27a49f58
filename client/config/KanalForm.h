#pragma once
// The channel window: a station's channel, analog-input and LON parameters in three grids,
// read one group at a time, written back through "Senden an" with a read-back of each group,
// and kept in grid files or in one whole-channel file (".CHN").

#include "KanalTables.h"
#include "StationForm.h"

#include <array>

inline constexpr WindowKind wkKanal{14, "Kanal"};

class TKanalForm : public TStationForm
{
    Q_OBJECT
public:
    explicit TKanalForm(ChildHost &host);
    WindowKind Kind() const override { return wkKanal; }

    TParaGrid *KanalDaten;
    TParaGrid *AnalogDaten;
    TParaGrid *LONDaten;
    QAction *Abschnitteinfgen1;

    int ChannelCount = 32;
    int AnalogCount = 8;
    int ReportedAnalogCount = -1;
    int ActiveTab = 1;   // page shown while loading, 1 .. 4

    void SaveState(int number) const override;
    void RestoreState(int number) override;

    void SaveWholeFile(const QString &fileName);
    void LoadWholeFile(const QString &fileName);

protected:
    QString HelpTopic(const TParaGrid *grid, int col) const override;
    int CountChanges() const override;
    int FileDialogTextId(const QWidget *page) const override;
    QString HeaderLead(const TParaGrid *) const override { return QStringLiteral("Channel"); }
    void LoadPageFile(QWidget *page, const QString &file) override;
    void SavePageFile(QWidget *page, const QString &file) override;
    void QueueWrites(bool allValues) override;
    void StationIdentified() override;

private:
    void BeforeReply(const CommandRecord &head, QStringList &lines);
    bool ReadLine(const CommandRecord &head, int index, const QString &line);
    void ModelRead();
    void QueueFormat();
    void ShowPage(int index);
};
