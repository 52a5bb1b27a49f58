#pragma once
// The general parameters window: a station's names, language, date format, interval and tariff
// sources, costs, level and the start of day, month and year, read and written one group at a
// time, kept in general parameter files (first line holding "ALLGEMEIN"), copied and printed.

#include "AllgParams.h"
#include "StationForm.h"

#include <QPrinter>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

// Stored desktops open the windows of the former kind Zolt as general windows.
inline constexpr WindowKind wkZolt{5, "Zolt"};
inline constexpr WindowKind wkAllg{12, "Allg"};

class TAllgForm : public TStationForm
{
    Q_OBJECT
public:
    explicit TAllgForm(ChildHost &host);
    WindowKind Kind() const override { return wkAllg; }

    QWidget *TabSheet1;
    QGroupBox *GroupGrund, *GroupInter, *GroupTarif, *GroupKost, *GroupPegel, *GroupTagBeg;
    QLineEdit *EditStation, *EditGruppe;
    QComboBox *ComboSprache, *ComboDatForm;
    QLineEdit *EditInter;
    QComboBox *ComboIQ, *ComboTQ;
    QLineEdit *EditTarEinh;
    QComboBox *ComboTarFix;
    QLineEdit *EditFak1, *EditFak2;
    QComboBox *ComboPegel, *ComboStChk;
    QLineEdit *MaskTagBeg;
    QCheckBox *CheckVari;
    QSpinBox *EditTdM;   // day of the month, 0 shows "???"
    QSpinBox *EditMdJ;   // month of the year
    QAction *Kopieren1, *Drucken1;

    QString ControlText(int field) const;
    AllgValues Values() const;
    const AllgValues &Snapshot() const { return m_snapshot; }
    void TakeSnapshot();

    void CheckVariClick();
    void Kopieren1Click();
    void PrintTo(QPrinter &printer);
    void SaveSettingsFile(const QString &fileName);
    void LoadSettingsFile(const QString &fileName);

    int CountChanges() const override;

protected:
    int FileDialogTextId(const QWidget *) const override { return AllgTextId::Files; }
    void LoadPageFile(QWidget *, const QString &file) override { LoadSettingsFile(file); }
    void SavePageFile(QWidget *, const QString &file) override { SaveSettingsFile(file); }
    void PrintPage(QWidget *, QPrinter &printer) override;
    void ApplyWindowTexts() override;
    void QueueWrites(bool allValues) override;
    QString WriteMemoLine(const CommandRecord &record) const override;
    void ZeroAll() override;
    void LoadFinished(bool) override { TakeSnapshot(); }
    void WMFocusPage(int index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *FieldControl(int field) const;
    void SetFieldText(int field, const QString &text, bool fromFile);
    bool ReadLine(const CommandRecord &head, int index, const QString &line);
    void FillLanguageLists();
    void FillSourceLists();

    AllgValues m_snapshot;
    std::array<QLabel *, AllgFieldCount> m_labels{};
};
