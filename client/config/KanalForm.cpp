/*
 * Runs the channel window: the constructor binds each keyword step to a grid column, and the
 * station steps then call BeforeReply, ReadLine and ModelRead while a station is read, with
 * StationIdentified afterwards reshaping the grids for the model class. Steps().ModelIndex and
 * ModelClass are the shared state that most methods branch on. ChannelCount and AnalogCount are
 * set by ModelRead and then bound the Format column, the module ids and the row titles. Writes go
 * through QueueWrites, which pairs with CountChanges on the extra LON command. Whole-channel files
 * go through SaveWholeFile and LoadWholeFile, and every other file goes to the base form.
 */
#include "KanalForm.h"

#include "AbfrKonfi.h"
#include "ChildHost.h"
#include "ClientTexts.h"
#include "CodePage.h"
#include "ImageList.h"
#include "IniFile.h"
#include "ParaGrid.h"
#include "StationCommands.h"
#include "StationIdent.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabWidget>
#include <stdexcept>

namespace {

// Passed to ReadAnsiFile as the byte limit of a whole-channel file, 4 MiB.
constexpr qint64 MaxChannelFileBytes = 4 * 1024 * 1024;
constexpr int R7225 = 5;

QStringList RowTitles(const char *format, int rows)
{
    // Entry 0 is empty because row 0 of each grid is its header row, so data row n gets the title
    // for n; for example "CHN%1" with 3 rows gives "", "CHN1", "CHN2", "CHN3".
    QStringList titles{QString()};
    for (int row = 1; row <= rows; ++row)
        titles << QString::fromLatin1(format).arg(row);
    return titles;
}

bool IsWholeFile(const QString &file)
{
    // The suffix is compared in upper case, so "net.chn" and "net.CHN" both count as whole-channel
    // files.
    return QFileInfo(file).suffix().toUpper() == QLatin1String("CHN");
}

} // namespace

TKanalForm::TKanalForm(ChildHost &host)
    : TStationForm(host, KanalTextId::Caption, KanalTextId::HelpContext, false),
      KanalDaten(new TParaGrid), AnalogDaten(new TParaGrid), LONDaten(new TParaGrid)
{
    setWindowIcon(ImageListIcon(18));
    KanalDaten->SetColumns(ChannelColumnStyles(), QString());
    KanalDaten->SetRowTitles(RowTitles("CHN%1", MaxChannelRows));
    AnalogDaten->SetColumns(AnalogColumnStyles(), QString());
    AnalogDaten->SetRowTitles(RowTitles("ANA%1", MaxAnalogRows));
    AnalogDaten->SetLinkedGrid(KanalDaten, 4, 5, 6, 5);
    LONDaten->SetColumns(LonColumnStyles(), QString());
    LONDaten->SetRowTitles(RowTitles("LON%1", MaxChannelRows));
    for (TParaGrid *grid : {KanalDaten, AnalogDaten, LONDaten}) {
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        AddGridPage(grid);
    }

    std::vector<StepBinding> table;
    // A step gets the grid whose step range holds it, at column step - first + 1; step 21
    // ("AnaEinh##") becomes analog column 21 - 17 + 1 = 5, and Format (15) becomes channel column
    // 13. Steps 0..2 and 16 fall in no range and keep no grid.
    for (int step = 0; step < int(ChannelKeywordTable.size()); ++step) {
        StepBinding b{QString::fromLatin1(ChannelKeywordTable.at(size_t(step)))};
        const std::pair<KanalGrid, TParaGrid *> grids[] = {
            {KanalGrid::Channels, KanalDaten}, {KanalGrid::Analog, AnalogDaten}, {KanalGrid::Lon, LONDaten}};
        for (const auto &[kind, grid] : grids) {
            if (step >= FirstStepOf(kind) && step <= LastStepOf(kind)) {
                b.Grid = grid;
                b.Column = step - FirstStepOf(kind) + 1;
            }
        }
        table.push_back(b);
    }
    StepBinding &format = table.at(KanalStep::Format);
    // Format and LName are read by ReadLine itself, not into their column by the step table.
    format.EmptyIsLine = format.OwnReading = true;
    format.Writable = false;                                  // written by QueueFormat
    table.at(KanalStep::LName).OwnReading = true;              // its names title the LON rows
    table.at(KanalStep::LonType).Writable = false;

    StationSteps &s = Steps();
    s.SetTable(std::move(table), KanalStep::Ident);
    // Two lines of the analog-count query come first; other models get them as "0".
    s.Layout = {3, 4, 5, 6};
    // Only the model at index R7225 gets the analog-count form of the identification query;
    // BeforeReply supplies the two lines for other models.
    s.IdentQuery = [this](const QString &keyword, uint8_t station) {
        return Steps().ModelIndex == R7225 ? StationQueryAnalog(keyword, station) : StationQuery(keyword, station);
    };
    s.OnBeforeReply = [this](const CommandRecord &head, QStringList &lines) { BeforeReply(head, lines); };
    s.OnLine = [this](const CommandRecord &head, int index, const QString &line) {
        return ReadLine(head, index, line);
    };
    s.OnModelRead = [this] { ModelRead(); };
    // Steps that KeywordAllowed rejects for the identified model and class are left out.
    s.StepFilter = [this](int step) { return KeywordAllowed(step, Steps().ModelIndex, Steps().ModelClass); };

    Abschnitteinfgen1 = Commands->Attach(PopupMenu1, GridCommands::BlockPaste, KanalTextId::PasteBlock,
                                         StationTextId::PopupHelpContext);
    FinishCreate();
}

void TKanalForm::SaveState(int number) const
{
    TStationForm::SaveState(number);
    Host().IniWriteString(SectionName(Kind(), number), QStringLiteral("TAB"),
                          QString::number(PageControl1->currentIndex() + 1));
}

void TKanalForm::RestoreState(int number)
{
    TStationForm::RestoreState(number);
    if (const IniFile *settings = Host().Settings()) {
        const int tab = CellValue(settings->ReadString(WindowRestoreSection(*settings, Kind(), number),
                                                       QStringLiteral("TAB"), QStringLiteral("1")));
        // A stored tab outside 1..4 falls back to the first page; for example "7" gives ActiveTab
        // 1.
        ActiveTab = tab >= 1 && tab <= 4 ? tab : 1;
    }
}

void TKanalForm::BeforeReply(const CommandRecord &head, QStringList &lines)
{
    Memo1->appendPlainText(QStringLiteral("NEXT: %1/%2").arg(head.Step).arg(lines.size()));
    // The two "0" lines make ReadLine take 0 as the reported analog count, so ModelRead falls back
    // to the model's default count.
    if (head.Step == KanalStep::Ident && Steps().ModelIndex != R7225)
        lines.insert(0, 2, QStringLiteral("0"));
    // Only plain reply lines of data steps are echoed to the memo; Version, Ident and Format
    // replies are not.
    if (head.Step > KanalStep::Ident && head.Step != KanalStep::Format) {
        for (const QString &line : lines)
            if (ReplyClassifier::Classify(line) == ReplyKind::Plain)
                Memo1->appendPlainText(line);
        ShowPage(ActiveTab - 1);
    }
}

bool TKanalForm::ReadLine(const CommandRecord &head, int index, const QString &line)
{
    switch (head.Step) {
    case KanalStep::Version:
        Steps().ModelIndex = ModelIndexOf(line);
        break;
    case KanalStep::Ident:
        if (index == 1)
            ReportedAnalogCount = std::clamp(CellValue(line), 0, MaxAnalogRows);
        break;
    case KanalStep::Format:
        // Each line replaces the flags: the last one decides.
        KanalDaten->SetColumnValues(13, FormatColumnText(line, ChannelCount), QLatin1Char(';'));
        break;
    // Every data line is read, as into a column: the last one stands.
    case KanalStep::ModuleIds:
        ApplyModuleIds(line, AnalogCount, *AnalogDaten, *KanalDaten);
        break;
    case KanalStep::LName:
        LONDaten->SetColumnValues(1, line, QLatin1Char(';'));
        // The LON row titles are rebuilt from the channel grid's names each time the LON names
        // arrive.
        ApplyLonTitles(*LONDaten, *KanalDaten);
        break;
    default:
        break;
    }
    return true;
}

void TKanalForm::ModelRead()
{
    // An out-of-range model index is clamped so the per-model table lookups stay in bounds.
    const size_t model = size_t(std::clamp(Steps().ModelIndex, 0, ModelCount - 1));
    ChannelCount = std::min(MaxChannels.at(model), MaxChannelRows);
    // A reported count of 0 or less, or none at all (-1), takes the model's default; for example a
    // reported 12 gives 12 analog rows.
    AnalogCount = ReportedAnalogCount >= 1 ? ReportedAnalogCount : DefaultAnalogInputs.at(model);
    if (ChannelCount > 0)
        KanalDaten->SetRowCount(ChannelCount + 1);
    if (AnalogCount > 0) {
        AnalogDaten->SetRowCount(AnalogCount + 1);
        for (int row = 1; row < AnalogDaten->RowCount(); ++row)
            if (AnalogDaten->GetCell(0, row).isEmpty())
                AnalogDaten->SetCell(0, row, QStringLiteral("ANA%1").arg(row));
    }
}

void TKanalForm::StationIdentified()
{
    const StationSteps &s = Steps();
    ShowPage(0);
    const int physical = PhysicalChannels.at(size_t(std::clamp(s.ModelIndex, 0, ModelCount - 1)));
    for (int row = 1; row <= ChannelCount && row < KanalDaten->RowCount(); ++row)
        KanalDaten->SetCell(0, row, QString::fromLatin1(row > physical ? "CHN%1/V" : "CHN%1").arg(row));
    TParaTabStyle unit = AnalogDaten->Style(5);
    // Class 2 makes the analog unit column (column 5, step "AnaEinh") read only and shows "n.a."
    // in it; class 3 makes it editable text again and restores the constructor's link to the
    // channel grid.
    if (s.ModelClass == 2) {
        unit.ParaColumnType = ColReadOnly;
        AnalogDaten->SetColumnStyle(5, AnalogDaten->GetCell(5, 0), unit);
        AnalogDaten->FillColumn(5, QStringLiteral("n.a."));
        AnalogDaten->SetLinkedGrid(KanalDaten, 3, 5, 6, 0);
    } else if (s.ModelClass == 3) {
        unit.ParaColumnType = ColText;
        AnalogDaten->SetColumnStyle(5, AnalogDaten->GetCell(5, 0), unit);
        AnalogDaten->SetLinkedGrid(KanalDaten, 4, 5, 6, 5);
    }
    // Page 0 is shown before the tabs are hidden, so the current page is not a hidden one.
    PageControl1->setTabVisible(PageControl1->indexOf(AnalogDaten), s.ModelClass == 2 || s.ModelClass == 3);
    PageControl1->setTabVisible(PageControl1->indexOf(LONDaten), s.ModelClass == 3);
}

// The page shown while loading; the page change does not preview writes meanwhile.
void TKanalForm::ShowPage(int index)
{
    if (index < 0 || index >= PageControl1->count() || index == PageControl1->currentIndex()
        || !PageControl1->isTabVisible(index))
        return;
    const QSignalBlocker blocker(PageControl1);
    PageControl1->setCurrentIndex(index);
}

QString TKanalForm::HelpTopic(const TParaGrid *grid, int col) const
{
    // All data columns of the analog grid share one help topic, and the title column 0 has none.
    if (grid == AnalogDaten)
        return col > 0 ? QStringLiteral("ana") : QString();
    return TStationForm::HelpTopic(grid, col);
}

int TKanalForm::CountChanges() const
{
    const int modelClass = Steps().ModelClass;
    int count = KanalDaten->CountChanged();
    // The analog and LON grids count only for the classes in which StationIdentified shows their
    // pages.
    if (modelClass == 2 || modelClass == 3)
        count += AnalogDaten->CountChanged();
    if (modelClass == 3) {
        const int lon = LONDaten->CountChanged();
        if (lon > 0) {
            Memo1->appendPlainText(QStringLiteral("LONneu **=1"));
            // One more change for the "LONneu **=1" command that QueueWrites adds after any LON
            // write.
            count += lon + 1;
        }
    }
    return count;
}

int TKanalForm::FileDialogTextId(const QWidget *page) const
{
    return page == KanalDaten    ? KanalTextId::ChannelFiles
         : page == AnalogDaten ? KanalTextId::AnalogFiles
         : page == LONDaten    ? KanalTextId::LonFiles
                               : 0;
}

void TKanalForm::LoadPageFile(QWidget *page, const QString &file)
{
    if (IsWholeFile(file))
        LoadWholeFile(file);
    else
        TStationForm::LoadPageFile(page, file);
}

void TKanalForm::SavePageFile(QWidget *page, const QString &file)
{
    if (IsWholeFile(file))
        SaveWholeFile(file);
    else
        TStationForm::SavePageFile(page, file);
}

void TKanalForm::SaveWholeFile(const QString &fileName)
{
    // Open cell edits are committed first so the file holds what the grids show.
    for (TParaGrid *grid : Grids())
        grid->CommitEdit();
    const StationSteps &s = Steps();
    const QString text =
        ChannelFileText(PrintTitleText(windowTitle(), ComboBox1->currentText(), s.ModelIndex), *KanalDaten,
                        *AnalogDaten, *LONDaten, s.ModelIndex == R7225 ? MaxAnalogRows : 0);
    WriteAnsiFile(fileName, text);
}

void TKanalForm::LoadWholeFile(const QString &fileName)
{
    // Any line-break style is accepted, and the empty entry left by a final line break is dropped
    // before loading.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = ReadAnsiFile(fileName, MaxChannelFileBytes).split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (TParaGrid *grid : Grids())
        grid->CommitEdit();
    const int model = Steps().ModelIndex;
    const ChannelFileLoad load =
        LoadChannelFileLines(lines, windowTitle(), model, *KanalDaten, *AnalogDaten, *LONDaten);
    switch (load.result) {
    case ChannelFileLoad::Result::NotChannelFile:
        ShowError(CaptionText(SharedTextId::WrongFileFormat));
        break;
    case ChannelFileLoad::Result::OtherModel:
        ShowError(FormatText(CaptionText(SharedTextId::FileOfOtherModel), {ModelNameText(model)}));
        break;
    case ChannelFileLoad::Result::Loaded:
        // Lines that no grid took are only reported, as a count out of all lines, and the taken
        // ones stay loaded.
        if (load.notTaken > 0)
            ShowStatus(Meld, Panel1,
                       FormatText(CaptionText(SharedTextId::LinesNotTaken),
                                  {QString::number(load.notTaken), QString::number(load.total)}),
                       0);
        break;
    case ChannelFileLoad::Result::Empty:
        // An empty file changes nothing and shows nothing.
        break;
    }
}

void TKanalForm::QueueWrites(bool allValues)
{
    StationSteps &s = Steps();
    // The channel writes stop at LastChannelWrite (14), so the Format column (step 15) is not
    // written cell by cell but only as one list in QueueFormat, and only if column 13 changed.
    s.QueueGridWrites(allValues, KanalStep::FirstChannel, KanalStep::LastChannelWrite);
    if (KanalDaten->CountChangedInColumn(13) > 0)
        QueueFormat();
    s.QueueGridWrites(allValues, KanalStep::FirstAnalog, KanalStep::LastAnalog);
    // LonType is read only: read back after a write of the LON name, mode or id.
    int lonWrites = s.QueueGridWrites(allValues, KanalStep::LName, KanalStep::LonId);
    if (lonWrites > 0)
        s.QueueStep(KanalStep::LonType, s.Keyword(KanalStep::LonType));
    // The "LONneu **=1" command follows all LON writes; CountChanges counts this command too.
    lonWrites += s.QueueGridWrites(allValues, KanalStep::LonType + 1, KanalStep::LastLon);
    if (lonWrites > 0)
        s.QueueCommands({QStringLiteral("LONneu **=1")}, KanalStep::LonType);
}

void TKanalForm::QueueFormat()
{
    // If the user declines, only the Format command is dropped; the other queued writes stay.
    if (QMessageBox::question(this, windowTitle(), CaptionText(SharedTextId::ConfirmFormat),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    Steps().QueueCommands({QStringLiteral("Format=") + FormatChannelList(*KanalDaten, ChannelCount)},
                          KanalStep::Format);
}
