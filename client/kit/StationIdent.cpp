/*
 * Translates between station numbers and address text, builds addressed commands, and reads
 * station replies into numbers. StationToText is the inverse of TextToStation and gives the prefix
 * that every command builder puts in front of its command. AccessLevelOf turns a whoami reply into
 * a level, which the Can functions and AccessAllowed check. ModelIndexOf gives the index that
 * ModelClassOf, ShowStationInfo, PrintTitleText and the header's capacity tables take.
 */
#include "StationIdent.h"

#include "ClientTexts.h"

#include <QLabel>
#include <limits>

namespace {

bool IsCapital(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool IsAsciiLetter(QChar c)
{
    return IsCapital(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString ReplaceAllNoCase(QString text, const QString &placeholder, const QString &by)
{
    return text.replace(placeholder, by, Qt::CaseInsensitive);
}

} // namespace

uint8_t TextToStation(const QString &text)
{
    int station = 0;
    if (!text.isEmpty() && IsCapital(text.at(0)))
        station = 10 * (text.at(0).unicode() - 'A') + 1;
    if (text.size() >= 2 && text.at(1) >= QLatin1Char('1') && text.at(1) <= QLatin1Char('9'))
        station += text.at(1).unicode() - '0';
    return station <= 255 ? uint8_t(station) : 0;   // Z5..Z9 name no station
}

QString StationToText(uint8_t station)
{
    if (station == 0)
        return QString();
    // The inverse of TextToStation: 255 gives letter 254 / 10 = 25, which is 'Z', and digit 254 %
    // 10 = 4, so "Z4: "; 11 gives "B: ".
    QString text(QChar('A' + (station - 1) / 10));
    const int digit = (station - 1) % 10;
    if (digit != 0)
        text += QChar('0' + digit);
    return text + QStringLiteral(": ");
}

bool IsStationAddress(const QString &text)
{
    return text.size() >= 2 && IsAsciiLetter(text.at(0))
        && (IsAsciiDigit(text.at(1)) || text.at(1) == QLatin1Char(':'));
}

bool SameStation(uint8_t a, uint8_t b)
{
    return a == b;
}

int StationListIndex(const QStringList &list, uint8_t station)
{
    // Returns the first entry whose address text names the station; an entry without an address
    // counts as station 0.
    for (int i = 0; i < list.size(); ++i)
        if (TextToStation(list.at(i)) == station)
            return i;
    return int(list.size());
}

QString StationCommand(const QString &command, uint8_t station)
{
    return StationToText(station) + command;
}

QString StationQuery(const QString &command, uint8_t station)
{
    const QString addr = StationToText(station);
    // Station 2 with an empty command gives "A1: ver.,A1: dirn_,dirn".
    return command + addr + QStringLiteral("ver.,") + addr + QStringLiteral("dirn_,dirn");
}

QString StationQueryAnalog(const QString &command, uint8_t station)
{
    return StationToText(station) + QStringLiteral("anamaxch#,anamaxch>#,")
        + StationQuery(command, station);
}

QString ReplaceStationPlaceholders(const QString &text, uint8_t stationX, uint8_t stationY)
{
    // A station of 0 removes its placeholder, since its address text is empty.
    return ReplaceAllNoCase(ReplaceAllNoCase(text, QStringLiteral("XX:"), StationToText(stationX)),
                            QStringLiteral("YY:"), StationToText(stationY));
}

int UserNumberOf(const QString &reply)
{
    const qsizetype comma = reply.indexOf(QLatin1Char(','));
    if (comma < 1)
        return 0;
    // Takes the character code minus '0', so "7,..." gives 7; a reply with no ',' or with one at
    // the start gives 0.
    const int number = reply.at(comma - 1).unicode() - '0';
    return number >= 0 && number <= 255 ? number : 0;
}

int AccessLevelOf(const QString &reply)
{
    if (reply.contains(QStringLiteral("<<")))
        return 0;
    const qsizetype bracket = reply.indexOf(QLatin1Char('['));
    if (bracket < 0)
        return 5;
    // A '[' at index 0 gives level 4 and one at index 1 gives level 3; from index 2 on, the digit
    // two places earlier counts.
    if (bracket < 2)
        return 5 - int(bracket + 1);   // '[' at the first or second place
    const QChar digit = reply.at(bracket - 2);
    if (digit < QLatin1Char('0') || digit > QLatin1Char('5'))
        return 5;                      // an unreadable rights digit grants nothing
    // Rights digit 2 gives level 3, and digit 5 gives level 0.
    return 5 - (digit.unicode() - '0');
}

// Level 5 reads nothing. Remote reading needs level 0, 1 or 3, local writing 0, 1 or 2, and remote
// writing 0 alone.
bool CanReadLocal(int level)
{
    return level != 5;
}

bool CanReadRemote(int level)
{
    return level == 0 || level == 1 || level == 3;
}

bool CanWriteLocal(int level)
{
    return level == 0 || level == 1 || level == 2;
}

bool CanWriteRemote(int level)
{
    return level == 0;
}

bool AccessAllowed(AccessKind kind, int level, bool local)
{
    if (kind == akRead)
        return local ? CanReadLocal(level) : CanReadRemote(level);
    return local ? CanWriteLocal(level) : CanWriteRemote(level);
}

int RightsIndexOf(int level)
{
    return 5 - level;
}

void ShowAccessDenied(QLabel *label, QWidget *panel, int userNumber, AccessKind kind, bool local,
                      bool error)
{
    label->setText(QStringLiteral("%1 %2 %3 %4")
                       .arg(CaptionText(SharedTextId::AccessUser), QString::number(userNumber),
                            CaptionText(kind == akRead ? SharedTextId::AccessRead
                                                       : SharedTextId::AccessWrite),
                            CaptionText(local ? SharedTextId::AccessOwnStation
                                              : SharedTextId::AccessOtherStation)));
    SetStatusColour(label, panel, error || kind == akRead ? QColor(Qt::red) : ButtonFaceColour());
}

QString StationNameField(const QString &line)
{
    const qsizetype first = line.indexOf(QLatin1Char(';'));
    if (first < 0)
        return QString();
    const qsizetype second = line.indexOf(QLatin1Char(';'), first + 1);
    // Without a second ';' the field runs to the end of the line, so "1;Station12" gives
    // "Station1".
    const QString field = line.mid(first + 1, second < 0 ? -1 : second - first - 1);
    return field.left(8);
}

int LinkFlagOf(const QString &item)
{
    if (item.size() > 255)
        return 0;
    const qsizetype sep = item.indexOf(QStringLiteral(": "));
    if (sep < 0 || sep + 2 >= item.size())
        return 0;
    const QChar c = item.at(sep + 2);
    int flag = 0;
    if (c == QLatin1Char('*'))
        flag = 1;
    else if (c == QLatin1Char('L'))
        flag = 2;
    else if (c == QLatin1Char('R'))
        flag = 4;
    // A '+' after the letter adds 1, also after an unknown character: "B: *+" gives 2 and "B: x+"
    // gives 1.
    if (sep + 3 < item.size() && item.at(sep + 3) == QLatin1Char('+'))
        flag += 1;
    return flag;
}

int ModelIndexOf(const QString &text)
{
    qsizetype pos = -1;
    // The keys are tried in this order, and only the first place of the first key found is
    // checked, so a text holding both "R72" and "ZOL" is read at its "R72".
    for (const char *key : {"R72", "ZOL", "VYB"}) {
        pos = text.indexOf(QLatin1String(key));
        if (pos >= 0)
            break;
    }
    if (pos < 0)
        return 0;
    // Only a whole model word counts: five characters found at the start of a ModelList word.
    const QString word = text.mid(pos, 5);
    const qsizetype at = word.size() == 5 ? QLatin1String(ModelList).indexOf(word) : -1;
    if (at < 0 || at % 6 != 0)
        return 0;
    // The words in ModelList are six characters apart: "R7223" is found at 12 and gives 12 / 6 + 1
    // = 3.
    return int(at / 6) + 1;
}

int ModelClassOf(int modelIndex)
{
    return modelIndex >= 1 && modelIndex < ModelCount ? ModelClass.at(modelIndex) : 0;
}

void ShowStationInfo(QLabel *label, QWidget *panel, int modelIndex, const QString &name)
{
    label->setText(QLatin1String(ModelNames.at(modelIndex)) + name.left(8));
    SetStatusColour(label, panel, ButtonFaceColour());
}

QString PrintTitleText(const QString &caption, const QString &stationText, int modelIndex,
                       const QDateTime &now)
{
    // An unknown model and no station are left out, not printed as placeholders.
    QStringList parts{caption};
    if (modelIndex > 0)
        parts << QLatin1String(ModelNames.at(modelIndex));
    if (!stationText.isEmpty())
        parts << stationText;
    parts << now.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    return parts.join(QStringLiteral(" - "));
}

int TextToChannel(const QString &text)
{
    QString rest;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('K')
            && c != QLatin1Char('k'))
            rest += c;
    if (rest.isEmpty())
        return 0;
    int offset = 0;
    // Blanks, '-' and K are dropped first; a leading V then removes every V and adds 24. So "V3"
    // gives 27, "K 12" gives 12 and "v-2" gives 26. The number is not limited to 32.
    if (rest.at(0) == QLatin1Char('V') || rest.at(0) == QLatin1Char('v')) {
        rest.remove(QLatin1Char('V'), Qt::CaseInsensitive);
        offset = 24;
    }
    bool ok = false;
    const int number = rest.toInt(&ok);
    // The check keeps number + offset within the int range.
    if (!ok || number > std::numeric_limits<int>::max() - offset)
        return 0;
    return number + offset;
}

QString ChannelToText(int channel, bool withPrefix)
{
    if (channel >= 1 && channel <= 24)
        return withPrefix ? QStringLiteral("K%1").arg(channel) : QString::number(channel);
    if (channel >= 25 && channel <= 32)
        return withPrefix ? QStringLiteral("V%1").arg(channel - 24) : QString::number(channel);
    // Channels outside 1..32, 0 included, give the fixed text "ungü.".
    return QString::fromUtf8("ungü.");
}
