/*
 * Builds the counter window: a five-column grid and a step table whose keywords fill columns 1 to
 * 4, while the unit and name replies fill column 0. ModelRead limits the rows to the model's
 * channels. ReadLine keeps the units so the later name reply can show them in each row title.
 * QueueWrites queues the writable columns and, after any tariff write, a read of the combined
 * counter, which the station computes itself.
 */
#include "ZaehlForm.h"

#include "ClientTexts.h"
#include "ImageList.h"
#include "ParaGrid.h"
#include "StationIdent.h"

#include <QStringTokenizer>
#include <algorithm>

namespace {

std::vector<TParaTabStyle> CounterColumnStyles()
{
    using namespace ZaehlTextId;
    // Column 0 holds the channel titles, columns 1 to 3 are editable decimals, and column 4 (both
    // tariffs) is read-only, matching the last table entry's Writable false. The captions run from
    // Columns to Columns + 4.
    return {{.CaptionId = Columns, .Length = 16, .WidthUnits = 22, .ParaColumnType = ColText},
            {.CaptionId = Columns + 1, .Length = 15, .WidthUnits = 20, .ParaColumnType = ColDecimal},
            {.CaptionId = Columns + 2, .Length = 15, .WidthUnits = 20, .ParaColumnType = ColDecimal},
            {.CaptionId = Columns + 3, .Length = 15, .WidthUnits = 20, .ParaColumnType = ColDecimal},
            {.CaptionId = Columns + 4, .Length = 15, .WidthUnits = 20, .ParaColumnType = ColReadOnly}};
}

} // namespace

TZaehlForm::TZaehlForm(ChildHost &host)
    : TStationForm(host, ZaehlTextId::Caption, ZaehlTextId::HelpContext, false), ZaehlerGrid(new TParaGrid)
{
    setWindowIcon(ImageListIcon(49));
    ZaehlerGrid->SetColumns(CounterColumnStyles(), QString());
    // Until the model is known, rows are titled for all 64 channels.
    SetNumberedRowTitles(*ZaehlerGrid, CaptionText(SharedTextId::ChannelRowPrefix), MaxCounterChannels);
    AddGridPage(ZaehlerGrid);

    StationSteps &s = Steps();
    s.SetTable({{.Keyword = "whoami"},
                {.Keyword = "aa:dirn_,"},
                {.Keyword = "eeinh## **"},
                {.Keyword = "kanal## **"},
                {.Keyword = "eges## **", .Grid = ZaehlerGrid, .Column = 1},
                {.Keyword = "egest1## **", .Grid = ZaehlerGrid, .Column = 2},
                {.Keyword = "egest2## **", .Grid = ZaehlerGrid, .Column = 3},
                {.Keyword = "egest1t2## **", .Grid = ZaehlerGrid, .Column = 4, .Writable = false}},
               ZaehlStep::Ident);
    s.RemainingBias = -1;
    s.OnModelRead = [this] { ModelRead(); };
    s.OnLine = [this](const CommandRecord &head, int, const QString &line) { return ReadLine(head, line); };
    // The upper row is read at each call, so it follows whatever count ModelRead has set; before
    // that it is 0.
    Commands->UpperRow = [this](const TParaGrid *) { return CounterChannelCount; };
    FinishCreate();
}

void TZaehlForm::ModelRead()
{
    // The clamp keeps an out-of-range model index from reading past MaxChannels. A model with 128
    // channels still shows only 64 rows, and a count of 0 leaves the existing titles as they are.
    const int model = std::clamp(Steps().ModelIndex, 0, ModelCount - 1);
    CounterChannelCount = std::min(MaxChannels.at(size_t(model)), MaxCounterChannels);
    // The grid is zeroed once the station is identified; the names reply titles the rows.
    if (CounterChannelCount > 0)
        SetNumberedRowTitles(*ZaehlerGrid, CaptionText(SharedTextId::ChannelRowPrefix), CounterChannelCount);
}

// The unit and name lines: one field per channel; fields beyond the channels are dropped. Each
// data line of the reply is read; the last one stands.
bool TZaehlForm::ReadLine(const CommandRecord &head, const QString &line)
{
    if (head.Step != ZaehlStep::Units && head.Step != ZaehlStep::Names)
        return true;
    int channel = 0;
    // Fields are numbered from channel 1; a reply with more than 64 fields stops at the 64th.
    for (const QStringView field : QStringTokenizer(line, QLatin1Char(';'))) {
        if (++channel > MaxCounterChannels)
            break;
        if (head.Step == ZaehlStep::Units) {
            // Only the first four characters of a unit are kept. The names reply uses them, so a
            // name read before its units shows an empty unit.
            CounterUnits.at(size_t(channel)) = field.left(4).toString();
        } else {
            // Row 0 is the caption row, so channel n sits in row n and the loop stops at the last
            // row. Traced: field "Pumpe" for channel 3 with unit "kWh" gives "3:Pumpe/kWh".
            if (channel >= ZaehlerGrid->RowCount())
                break;
            ZaehlerGrid->SetCell(0, channel, QStringLiteral("%1:%2/%3").arg(QString::number(channel), field.toString(),
                                                                           CounterUnits.at(size_t(channel))));
        }
    }
    return true;
}

void TZaehlForm::ApplyWindowTexts()
{
    // The corner cell carries the first column caption (text 310).
    ZaehlerGrid->SetCell(0, 0, CaptionText(ZaehlTextId::Columns));
}

int TZaehlForm::FileDialogTextId(const QWidget *page) const
{
    return page == ZaehlerGrid ? ZaehlTextId::Files : 0;
}

void TZaehlForm::QueueWrites(bool allValues)
{
    // The station sums the tariffs itself: after a tariff write the sum is read again.
    StationSteps &s = Steps();
    // The total's count is not checked: only tariff writes trigger the re-read of the combined
    // counter.
    s.QueueGridWrites(allValues, ZaehlStep::Total, ZaehlStep::Total);
    if (s.QueueGridWrites(allValues, ZaehlStep::Tariff1, ZaehlStep::Tariff2) > 0)
        s.QueueStep(ZaehlStep::BothTariffs, s.Keyword(ZaehlStep::BothTariffs));
}
