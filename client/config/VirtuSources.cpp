/*
 * Converts between channel-list lines, chosen-source lines and the station's background programme
 * text. Lines such as "A1: Ka12=Pumpe" are parsed back into station and channel; AddSources
 * inserts each parsed line into the collection with one factor, and DeleteSources removes rows by
 * the chosen list's indices. CheckTarget has to pass (return 0) before VirtualChannelProgramme is
 * worth building. That function groups consecutive sources with equal station and factor into one
 * sum each.
 */
#include "VirtuSources.h"

#include "ClientTexts.h"
#include "StationIdent.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <functional>

QString SourceLine(uint8_t station, int channel, const QString &name)
{
    return StationToText(station) + QStringLiteral("Ka") + QString::number(channel) + QLatin1Char('=') + name;
}

bool ParseSourceLine(const QString &line, uint8_t &station, int &channel)
{
    // The address before the first blank, then "Ka", the channel and '='.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString address = line.left(blank + 1);
    if (blank < 2 || !address.at(0).isUpper() || !IsStationAddress(address) || !address.endsWith(QLatin1String(": ")))
        return false;
    station = TextToStation(address);
    const QString rest = line.mid(blank + 1);
    const qsizetype equals = rest.indexOf(QLatin1Char('='));
    if (!rest.startsWith(QLatin1String("Ka")) || equals < 0)
        return false;
    bool ok = false;
    // "Ka=" leaves an empty number, which makes ok false; a non-numeric or out-of-range value is
    // rejected by the return as well.
    channel = rest.mid(2, equals - 2).toInt(&ok);
    return station != 0 && ok && channel >= 1 && channel <= 255;
}

QString ChosenLine(const VirtualSourceRecord &source)
{
    // rightJustified pads but never cuts, so a factor wider than eight characters widens the line.
    // The decimal separator comes from the default QLocale.
    return StationToText(source.Station) + QStringLiteral("Ka") + QString::number(source.Channel).rightJustified(2)
         + QStringLiteral(" x ") + QLocale().toString(double(source.Factor), 'f', 2).rightJustified(8);
}

QStringList ChosenLines(const TKanalCollection &sources)
{
    QStringList lines;
    for (const VirtualSourceRecord &source : sources)
        lines += ChosenLine(source);
    return lines;
}

int AddSources(TKanalCollection &sources, const QStringList &lines, long double factor)
{
    // Counts each line that parses and is passed to InsertSource; lines without an address or a
    // valid channel are skipped silently.
    int added = 0;
    for (const QString &line : lines) {
        uint8_t station = 0;
        int channel = 0;
        if (!ParseSourceLine(line, station, channel))
            continue;
        sources.InsertSource({.Station = station, .Channel = uint8_t(channel), .Factor = factor});
        ++added;
    }
    return added;
}

void DeleteSources(TKanalCollection &sources, std::vector<int> rows)
{
    // Deleting from the highest row down keeps lower indices valid. With rows {1, 3, 1}, the sort
    // and unique give {3, 1}: row 3 goes first, then row 1, each only once. Out-of-range rows are
    // ignored.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows)
        if (row >= 0 && row < sources.Count())
            sources.Delete(row);
}

int CheckTarget(const TKanalCollection &sources, bool targetChosen, uint8_t targetStation, int targetChannel,
                int channelCount)
{
    // The order of checks decides the message. An empty list is reported before a missing target,
    // and a target among the sources before the range check. With channelCount 0, every target
    // fails the range check.
    if (sources.isEmpty())
        return SharedTextId::SourceListEmpty;
    if (!targetChosen)
        return VirtuTextId::NoTarget;
    for (const VirtualSourceRecord &source : sources)
        if (source.Station == targetStation && source.Channel == targetChannel)
            return VirtuTextId::TargetIsSource;
    if (targetChannel < 1 || targetChannel > channelCount)
        return SharedTextId::ChannelAboveCount;
    return 0;
}

QString VirtualChannelProgramme(const TKanalCollection &sources, uint8_t station, int programme,
                                uint8_t targetStation, int targetChannel)
{
    QString text = StationToText(station) + QStringLiteral("H ") + QString::number(programme) + QStringLiteral("='");
    // One sum per run of equal station and factor; the list is sorted, so the channels ascend.
    int i = 0;
    // Only adjacent entries form a run, so equal station and factor split by another group would
    // produce two sums. The factor is compared as long double but written as float.
    while (i < sources.Count()) {
        const VirtualSourceRecord &first = sources.at(i);
        std::vector<uint8_t> channels;
        for (; i < sources.Count() && sources.at(i).Station == first.Station && sources.at(i).Factor == first.Factor;
             ++i)
            channels.push_back(sources.at(i).Channel);
        text += StationToText(first.Station) + QStringLiteral("dVSUM ") + RangeListText(channels)
              + FactorSuffix(float(first.Factor));
    }
    // The target clause ends with '=' and no closing quote, unlike EmptyProgramme.
    return text + StationToText(targetStation) + QStringLiteral("dVIRT ") + QString::number(targetChannel)
         + QLatin1Char('=');
}

QString EmptyProgramme(uint8_t station, int programme)
{
    return StationToText(station) + QStringLiteral("H ") + QString::number(programme) + QStringLiteral("=''");
}
