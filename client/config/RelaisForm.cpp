/*
 * Shows a station's relays as rows of one grid, with a title column and columns for name, mode and
 * switching state, and writes edits back. The constructor sets the columns and the step table that
 * maps each query keyword to a grid column, and hooks ModelRead and ReadLine into the steps.
 * QueueWrites builds the write commands when a send is prepared.
 */
#include "RelaisForm.h"

#include "ClientTexts.h"
#include "ImageList.h"
#include "OXAunit.h"
#include "ParaGrid.h"
#include "StationIdent.h"

#include <algorithm>

namespace {

// Rows shown before the model is known; ModelRead retitles them to the model's relay count.
constexpr int DesignRelays = 7;

// One style per grid position, columns 0 to 3: the step table reads names into column 1, modes
// into column 2 (three states) and switching states into column 3 (two states).
std::vector<TParaTabStyle> RelayColumnStyles()
{
    using namespace RelaisTextId;
    return {{.CaptionId = Columns, .Length = 8, .WidthUnits = 10, .ParaColumnType = ColText},
            {.CaptionId = Columns + 1, .Length = 8, .WidthUnits = 12, .ParaColumnType = ColText},
            {.CaptionId = Columns + 2, .Choices = QStringLiteral("AUS;EIN;PROG"), .Length = 0, .WidthUnits = 10,
             .ParaColumnType = ColStates3},
            {.CaptionId = Columns + 3, .Length = 0, .WidthUnits = 10, .ParaColumnType = ColStates2}};
}

} // namespace

TRelaisForm::TRelaisForm(ChildHost &host)
    : TStationForm(host, RelaisTextId::Caption, RelaisTextId::HelpContext, false), RelaisDaten(new TParaGrid)
{
    setWindowIcon(ImageListIcon(48));
    RelaisDaten->SetColumns(RelayColumnStyles(), QString());
    SetNumberedRowTitles(*RelaisDaten, QStringLiteral("REL"), DesignRelays);
    RelaisDaten->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AddGridPage(RelaisDaten);

    StationSteps &s = Steps();
    // Step numbers are table positions: 0 asks who is logged in, 1 (RelaisStep::Ident) identifies
    // the station, and 2 to 4 read names, modes and states into their columns.
    s.SetTable({{.Keyword = "whoami"},
                {.Keyword = "aa:dirn_,"},
                {.Keyword = "RelaisName## **", .Grid = RelaisDaten, .Column = 1, .OwnReading = true},
                {.Keyword = "RelaisMode## **", .Grid = RelaisDaten, .Column = 2},
                {.Keyword = "rel@## **", .Grid = RelaisDaten, .Column = 3, .HelpTopic = "rel"}},
               RelaisStep::Ident);
    // Counts the step whose reply is being read as done: with five steps queued, the first reply
    // shows (5 - (5 - 1)) / 5 = 20 percent instead of 0.
    s.RemainingBias = -1;
    s.OnModelRead = [this] { ModelRead(); };
    s.OnLine = [this](const CommandRecord &head, int, const QString &line) { return ReadLine(head, line); };
    // The row limit Commands uses for this window is the model's relay count, which stays 0 until
    // ModelRead has run.
    Commands->UpperRow = [this](const TParaGrid *) { return RelayCount; };
    // Must follow SetTable, because it queues the identification from that table.
    FinishCreate();
}

void TRelaisForm::ModelRead()
{
    // A model index out of range takes the nearest entry, e.g. -1 reads MaxRelays[0].
    RelayCount = MaxRelays.at(size_t(std::clamp(Steps().ModelIndex, 0, ModelCount - 1)));
    // A model with 0 relays keeps the rows already titled.
    if (RelayCount > 0)
        SetNumberedRowTitles(*RelaisDaten, QStringLiteral("REL"), RelayCount);
}

// The names, and a title for each relay the line names; fields beyond the rows are dropped.
// As every column read, each data line of the reply goes in; the last one stands.
bool TRelaisForm::ReadLine(const CommandRecord &head, const QString &line)
{
    if (head.Step != RelaisStep::Names)
        return true;
    RelaisDaten->SetColumnValues(1, line, QLatin1Char(';'));
    // The field count is separators plus one: "A;B;C" titles rows 1 to 3. Row 0 is the header, and
    // rows past RowCount() - 1 are skipped.
    const int fields = CountChar(line, QLatin1Char(';')) + 1;
    for (int row = 1; row <= fields && row < RelaisDaten->RowCount(); ++row)
        RelaisDaten->SetCell(0, row, QStringLiteral("REL%1").arg(row));
    return true;
}

void TRelaisForm::ApplyWindowTexts()
{
    RelaisDaten->SetCell(0, 0, CaptionText(RelaisTextId::Columns));
}

int TRelaisForm::FileDialogTextId(const QWidget *page) const
{
    return page == RelaisDaten ? RelaisTextId::Files : 0;
}

void TRelaisForm::QueueWrites(bool allValues)
{
    // Names and modes with their read-backs; the states are read back even when none changed.
    StationSteps &s = Steps();
    s.QueueGridWrites(allValues, RelaisStep::Names, RelaisStep::Modes);
    // QueueGridWrites gives how many it queued. 0 means no state changed, so a plain states query
    // is queued as the read-back.
    if (s.QueueGridWrites(allValues, RelaisStep::States, RelaisStep::States) == 0)
        s.QueueStep(RelaisStep::States, s.Keyword(RelaisStep::States));
}
