#pragma once
// The sources of a virtual channel and the background programme that sums them, without widgets.
// A source is a channel of a station with a factor; the programme sums the sources in groups of
// equal station and factor and writes the sum to the target channel.

#include "OXAunit.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace VirtuTextId {
constexpr int Caption = 500;
constexpr int SourceList = 501, ChosenList = 502, Plus = 503, Minus = 504, Times = 505, Factor = 506, Delete = 507;
constexpr int Generate = 510, TargetHint1 = 511, TargetHint2 = 512, ClearProgramme = 513;
constexpr int ProgrammeNo = 520, ProgrammeText = 521;
constexpr int TargetIsSource = 522, NoTarget = 523, FactorZero = 524;
constexpr int HelpContext = 570;
} // namespace VirtuTextId

// "A1: Ka12=Pumpe": a channel of a station with its name.
QString SourceLine(uint8_t station, int channel, const QString &name);
// The station and channel of a source line; false when the line has no address or no channel
// 1..255.
bool ParseSourceLine(const QString &line, uint8_t &station, int &channel);
// "A1: Ka 5 x     1.00": a chosen source, the factor with the locale's decimal separator.
QString ChosenLine(const VirtualSourceRecord &source);
QStringList ChosenLines(const TKanalCollection &sources);

// Each source line that parses becomes a source with the factor; returns how many.
int AddSources(TKanalCollection &sources, const QStringList &lines, long double factor);
// Removes the sources at the rows of the chosen lines (their order is the list's).
void DeleteSources(TKanalCollection &sources, std::vector<int> rows);

// 0 when a programme can be made for the target, else the number of the message that says why
// not (with targetChosen false: no target line is selected).
int CheckTarget(const TKanalCollection &sources, bool targetChosen, uint8_t targetStation, int targetChannel,
                int channelCount);

// "A1: H 2='A1: dVSUM 5 -1, A1: dVSUM 1..3, A1: dVIRT 7=": the station's background programme
// that writes the sum of the sources to the target channel. The station takes the text without
// a closing quote.
QString VirtualChannelProgramme(const TKanalCollection &sources, uint8_t station, int programme,
                                uint8_t targetStation, int targetChannel);
// "A1: H 2=''": the programme that clears the background programme.
QString EmptyProgramme(uint8_t station, int programme);
