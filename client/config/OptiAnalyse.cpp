/*
 * Turns the station's programme lists back into window settings. TokenizeProgrammeLine splits each
 * line at commas outside quotes, and AddToken sorts each non-empty field into number, store,
 * register, programme call, keyword or other. AnalyseProgrammes then reads P0, the relay
 * programmes, the time programmes H2..H15, the messages in P17 and P18 and the options in H16, H17
 * and H1, and it tells each layout apart by its token count. Every step writes into the shared
 * OptiSettings and its two tables, and a helper that meets an unexpected value throws
 * AnalyseFailure. The caller gets the name of the failing stage, and what was written before the
 * failure stays.
 */
#include "OptiAnalyse.h"

#include "StationIdent.h"

#include <cmath>
#include <stdexcept>

namespace {

// 23 slots of 4 characters; slot s (from 1) starts at 1 + 4 (s - 1).
const QString KeywordTable = QStringLiteral(
    "HH  MM  SS  WTAGZEIT<=  ==  >=  !=  IF  IFF EIF &   |   +   -   *   /   PMOMPINTEMOMEINTEGES");

// The print opener as the P list keeps it: its blank is gone.
const QString ListOpener = QStringLiteral("!--\"\\n\\r");

// Slot ranges: 1–5 are time words, 6–9 comparisons, 10–12 conditions, 13–14 logic, 15–18
// arithmetic, and everything from 19 (the last is 23) is a channel function.
uint8_t ClassOfSlot(int slot)
{
    if (slot <= 5)
        return TokenClass::TimeWord;
    if (slot <= 9)
        return TokenClass::Comparison;
    if (slot <= 12)
        return TokenClass::Condition;
    if (slot <= 14)
        return TokenClass::Logic;
    if (slot <= 18)
        return TokenClass::Arithmetic;
    return TokenClass::Channel;
}

// The text outside double quotes.
QString OutsideQuotes(const QString &text)
{
    QString outside;
    bool inside = false;
    for (const QChar c : text) {
        // The quote marks toggle the state and are dropped themselves; an unmatched quote hides
        // the rest of the text.
        if (c == QLatin1Char('"'))
            inside = !inside;
        else if (!inside)
            outside += c;
    }
    return outside;
}

// Classifies by the first character after upper-casing and keeps at most MaxText characters of
// text. An empty field adds nothing, so "A,,B" gives two tokens, and neither does a field with REM
// outside its quotes.
void AddToken(const QString &field, TOXQCollection &tokens)
{
    const QString token = field.toUpper();
    if (token.isEmpty() || OutsideQuotes(token).contains(QStringLiteral("REM")))
        return;
    ProgrammeToken t;
    t.Text = token.left(ProgrammeToken::MaxText);
    const QChar first = token.at(0);
    // "-5" is a number, but a lone "-" falls through to the keyword table and becomes arithmetic
    // slot 16.
    if (IsDigit(first) || first == QLatin1Char('.')
        || (first == QLatin1Char('-') && token.size() > 1 && IsDigit(token.at(1)))) {
        t.Class = TokenClass::Number;
        t.Value = TextToSingle(token);
    } else if (first == QLatin1Char('A') && token.contains(QLatin1Char('='))) {
        t.Class = TokenClass::Store;
        t.Value = TextToSingle(AfterChar(token, QLatin1Char('=')));
        t.Number = StrToIntDef(BeforeChar(token, QLatin1Char('=')).mid(1, 2), 0);
    } else if (first == QLatin1Char('A') && IsAllDigits(token.mid(1))) {
        t.Class = TokenClass::Register;
        t.Number = StrToIntDef(token.mid(1), 0);
    } else if (first == QLatin1Char('P') && token.size() > 1 && IsDigit(token.at(1))) {
        t.Class = TokenClass::ProgrammeCall;
        t.Number = StrToIntDef(token.mid(1), 0);
    } else {
        // Only the first four characters are looked up, so "IFF 06:30" finds IFF at position 40
        // (slot 11) while "IFF06:30" is Other. A match that straddles two slots, such as "TAGZ" at
        // 13, is also Other, and 88 is the start of the last slot.
        const qsizetype p = KeywordTable.indexOf(token.left(4));
        if (p < 0 || p >= 89 || p % 4 != 0) {
            t.Class = TokenClass::Other;
        } else {
            t.Subtype = uint8_t(p / 4 + 1);
            t.Class = ClassOfSlot(t.Subtype);
            // The channel number is parsed from the text after the four-character function name.
            if (t.Class == TokenClass::Channel)
                t.Number = TextToChannel(t.Text.mid(4));
        }
    }
    tokens.Add(t);
}

TOXQCollection Tokenize(const QString &line)
{
    TOXQCollection tokens;
    TokenizeProgrammeLine(line, tokens);
    return tokens;
}

class AnalyseFailure : public std::runtime_error
{
public:
    AnalyseFailure() : std::runtime_error("programme") {}
};

// An index outside the list throws, so a short P or H list ends the analysis at the current stage.
const QString &Entry(const TSpeziStringList &list, int index)
{
    if (index < 0 || index >= list.size())
        throw AnalyseFailure();
    return list.at(index);
}

bool Is(const ProgrammeToken &t, uint8_t cls, uint8_t subtype)
{
    return t.Class == cls && t.Subtype == subtype;
}

// "A0" or a PMOM function: the momentary power before a message.
bool IsPowerLead(const ProgrammeToken &t)
{
    return (t.Class == TokenClass::Register && t.Number == 0) || Is(t, TokenClass::Channel, TokenSub::Pmom);
}

// Non-finite values and values beyond the int range throw before RoundHalfEven runs.
QString RoundedText(float value)
{
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
        throw AnalyseFailure();
    return QString::number(RoundHalfEven(value));
}

// Accepts only 1 up to the smaller of ChannelCount and OptiLimits::Channels; anything else aborts
// the analysis.
int CheckedChannel(const OptiSettings &s, int channel)
{
    if (channel < 1 || channel > s.ChannelCount || channel > OptiLimits::Channels)
        throw AnalyseFailure();
    return channel;
}

// The threshold cell and the time cell of a shedding (first = 6, timeRow 4) or reconnection
// (first = 8, timeRow 5) programme; other token counts leave the column alone.
void ReadRelayProgramme(OptiSettings &s, const QString &programme, int n, int thresholdRow, int first, int timeRow)
{
    const TOXQCollection t = Tokenize(programme);
    ParaTable &table = *s.TableLeist;
    // In the 21-token layout the threshold at `first` is either a channel, shown as channel text,
    // or a number with two decimals; the time is always token 3.
    if (t.Count() == 21) {
        const ProgrammeToken &threshold = t.at(first);
        table.SetCell(n, thresholdRow, threshold.Class == TokenClass::Channel
                                               ? ProgrammeChannelText(CheckedChannel(s, threshold.Number), true)
                                                                              : FloatToStrF(threshold.Value, 7, 2));
        table.SetCell(n, timeRow, RoundedText(t.at(3).Value));
    } else if (t.Count() == 23) {
        // In the 23-token layout the cell becomes "K<k>:<q>". k comes from the threshold token's
        // text from its fourth character on, and q from the next token's text; either is 0 when it
        // is not a number.
        const int k = StrToIntDef(t.at(first).Text.mid(3), 0);
        const int q = StrToIntDef(t.at(first + 1).Text, 0);
        table.SetCell(n, thresholdRow, QStringLiteral("K%1:%2").arg(k).arg(q));
        table.SetCell(n, timeRow, RoundedText(t.at(3).Value));
    }
}

// Hours and minutes after IFF: "IFF 06:30:XX", or "IFF06:30:XX" as the list keeps it.
double EntryTime(const QString &token)
{
    // "IFF 06:30:XX" gives clock "06:30:XX", hours 6 and minutes 30, so (21600 + 1800) / 86400 ≈
    // 0.2708 of a day. A missing part becomes -1 and throws.
    const QString clock = token.mid(token.indexOf(QStringLiteral("IFF")) + 3).trimmed();
    const int hours = StrToIntDef(clock.section(QLatin1Char(':'), 0, 0), -1);
    const int minutes = StrToIntDef(clock.section(QLatin1Char(':'), 1, 1), -1);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        throw AnalyseFailure();
    return (hours * 3600 + minutes * 60) / 86400.0;
}

// The time programmes H2..H15, one time-table row per a19 store.
void ReadTimeProgrammes(OptiSettings &s, QString &stage)
{
    ParaTable &table = *s.TableZeit;
    // Each call resets the table to the header plus one row, so rows left from an earlier reading
    // disappear.
    table.SetRowCount(2);
    InitTimeTableRows(table, 1);
    s.HEntries = 0;
    int row = 1;
    // day and comparison live outside the programme loop, so an entry without a WTAG test takes
    // over the previous entry's day class.
    int day = 0;
    int comparison = 0;
    for (int i = 2; i <= 15; ++i) {
        stage = QStringLiteral("Zeitsteuerung H%1").arg(i);
        const TOXQCollection t = Tokenize(Entry(s.HList, i));
        // Reading stops at the first empty programme or the first one whose leading token lacks
        // IFF; HEntries counts those read before it.
        if (t.isEmpty() || !t.at(0).Text.contains(QStringLiteral("IFF")))
            break;
        ++s.HEntries;
        const double time = EntryTime(t.at(0).Text);
        QString accumulator;
        QString condition;
        for (int j = 1; j < t.Count(); ++j) {
            const ProgrammeToken &token = t.at(j);
            accumulator += QLatin1Char(',') + token.Text;
            // The day test is "WTAG,day,comparison"; numbers in conditions are no day.
            if (Is(token, TokenClass::TimeWord, 4)) {
                if (j + 1 < t.Count() && t.at(j + 1).Class == TokenClass::Number) {
                    const float value = t.at(j + 1).Value;
                    // The day number must round into 0..255, or the analysis fails.
                    if (!(value >= -0.5f && value < 255.5f))
                        throw AnalyseFailure();
                    day = RoundHalfEven(value);
                }
                if (j + 2 < t.Count() && t.at(j + 2).Class == TokenClass::Comparison)
                    comparison = t.at(j + 2).Subtype;
            }
            const bool isIf = Is(token, TokenClass::Condition, TokenSub::If);
            // An IF directly after the IFF entry token fails the analysis.
            if (isIf && j == 1)
                throw AnalyseFailure();
            // An IF not preceded by a comparison makes the text before it the condition. For
            // tokens X,Y,IF the accumulator ",X,Y,IF" loses ",IF" and its leading comma, giving
            // "X,Y".
            if (isIf && t.at(j - 1).Class != TokenClass::Comparison)
                condition = accumulator.left(accumulator.lastIndexOf(QLatin1Char(','))).mid(1)
                                .left(TimeEntryRecord::MaxText);
            if (isIf || Is(token, TokenClass::Condition, TokenSub::Eif))
                accumulator.clear();
            if (token.Class == TokenClass::Store && token.Number == 19) {
                // Writing a row needs a positive PeriodFactor and a row below
                // OptiLimits::MaxTimeRows.
                if (!(s.PeriodFactor > 0) || row >= OptiLimits::MaxTimeRows)
                    throw AnalyseFailure();
                // Pmax is the stored value divided by PeriodFactor: 50 with a factor of 0.25 gives
                // "200.00".
                SetTimeTableRow(table, row, FloatToStrF(token.Value / s.PeriodFactor, 7, 2), condition, time,
                                DayClassCode(comparison, day));
                condition.clear();
                accumulator.clear();
                ++row;
            }
        }
    }
}

// The message of P17 or P18: the command before the print opener, the text in it and whether
// it prints the relay name. L is the programme in capitals outside quotes without its first
// field; returns L from the opener on (all of it without one).
QString ReadMessage(QString list, bool powerLead, QString &command, QString &text, bool &relay)
{
    // With a power lead, CutField is applied to the list once more before the opener is searched.
    if (powerLead)
        CutField(list, QLatin1Char(','));
    const qsizetype p = list.indexOf(ListOpener);
    if (p < 0)
        return list;
    // The command is the text up to the character before the opener, cut to EditLength.
    command = list.left(std::max<qsizetype>(p - 1, 0)).left(OptiLimits::EditLength);
    QString rest = list.mid(p + ListOpener.size(), 200);
    // A leading "%$" marks the relay-name option and is removed before the text is read.
    relay = rest.startsWith(QStringLiteral("%$"));
    if (relay)
        rest.remove(0, 2);
    if (rest.startsWith(QLatin1Char(' ')))
        rest.remove(0, 1);
    // The text ends at the first '"' and then at the first '%'. For example, "%$ PUMP 3\"..."
    // gives relay true and text "PUMP 3".
    rest = BeforeChar(BeforeChar(rest, QLatin1Char('"')), QLatin1Char('%'));
    if (rest.endsWith(QLatin1Char(' ')))
        rest.chop(1);
    text = rest.left(OptiLimits::EditLength);
    return list.mid(p);
}

QString WithoutFirstField(const QString &programme)
{
    QString list = UpperCaseOutsideQuotes(programme);
    return AfterCharOrEmpty(list, QLatin1Char(','));
}

void ReadReconnectionMessage(OptiSettings &s, QString &stage)
{
    stage = QStringLiteral("P17");
    const QString &programme = Entry(s.PList, 17);
    const TOXQCollection t = Tokenize(programme);
    // With two tokens or fewer there is no message, and order item 2 is chosen, which
    // GroupZuschaltClick shows with Edit3 and Edit4 disabled.
    if (t.Count() <= 2) {
        s.GroupZuschalt = 2;
        return;
    }
    bool relay = false;
    const QString list = ReadMessage(WithoutFirstField(programme), IsPowerLead(t.at(1)), s.Edit4, s.Edit3, relay);
    stage = QStringLiteral("Zuschaltpriorität P17");
    const TOXQCollection order = Tokenize(list);
    // The order sign is token 4 of an 11-token tail or token 8 of a 15-token tail: Plus gives 0,
    // any other token gives 1, and any other length gives 2.
    const int at = order.Count() == 11 ? 4 : order.Count() == 15 ? 8 : -1;
    s.GroupZuschalt = at < 0 ? 2 : Is(order.at(at), TokenClass::Arithmetic, TokenSub::Plus) ? 0 : 1;
}

void ReadSheddingMessage(OptiSettings &s, QString &stage)
{
    stage = QStringLiteral("P18");
    const QString &programme = Entry(s.PList, 18);
    const TOXQCollection t = Tokenize(programme);
    if (t.Count() <= 2)
        return;
    const QString full = WithoutFirstField(programme);
    s.CheckPMom = IsPowerLead(t.at(1));
    s.CheckZeit = full.contains(QStringLiteral("%DD"));
    // ReadMessage sets relay only when it finds the opener, so without one CheckRelay keeps the
    // true that AnalyseProgrammes set.
    bool relay = s.CheckRelay;
    const QString list = ReadMessage(full, s.CheckPMom, s.Edit2, s.Edit1, relay);
    s.CheckRelay = relay;
    // The port digit follows "TX" after the message's closing quote.
    qsizetype from = 0;
    if (list.startsWith(ListOpener)) {
        // The search for the closing quote starts after the quote inside the opener, so the print
        // text's own quote ends the message.
        const qsizetype closing = list.indexOf(QLatin1Char('"'), ListOpener.indexOf(QLatin1Char('"')) + 1);
        from = closing < 0 ? list.size() : closing + 1;
    }
    const qsizetype q = list.indexOf(QStringLiteral("TX"), from);
    if (q >= 0 && q + 2 < list.size()) {
        // '1' gives port 0 and '2' gives port 1; any other character leaves GroupMeld as it was.
        const int port = list.at(q + 2).unicode() - '1';
        if (port == 0 || port == 1)
            s.GroupMeld = port;
    }
}

} // namespace

void TokenizeProgrammeLine(const QString &line, TOXQCollection &tokens)
{
    QString field;
    bool inside = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"'))
            inside = !inside;
        // A comma splits only outside quotes; the quote marks stay in the field, and OutsideQuotes
        // later skips them.
        if (c == QLatin1Char(',') && !inside) {
            AddToken(field, tokens);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no trailing comma, so it is added here.
    AddToken(field, tokens);
}

QChar DayClassCode(int comparison, int day)
{
    // With "<=", day 5 gives '2', day 6 gives '1' and any other day '0'. Otherwise days 1..7 map
    // to '3'..'9' (day 3 gives '5'), and any other day gives '0'.
    if (comparison == TokenSub::LessEqual)
        return day == 5 ? QLatin1Char('2') : day == 6 ? QLatin1Char('1') : QLatin1Char('0');
    return day >= 1 && day <= 7 ? QChar(u'0' + day + 2) : QLatin1Char('0');
}

void SetTimeTableRow(ParaTable &table, int row, const QString &pmaxText, const QString &text, double time,
                     QChar dayClass)
{
    // The table grows by one row only when row equals the row count; rows further out must already
    // exist.
    if (row == table.RowCount())
        table.SetRowCount(row + 1);
    table.SetCell(ZeitCol::Label, row, QStringLiteral("%1.").arg(row));
    table.SetCell(ZeitCol::DayClass, row, QString(dayClass));
    table.SetCell(ZeitCol::Time, row, ClockText(time));
    table.SetCell(ZeitCol::Pmax, row, pmaxText);
    table.SetCell(ZeitCol::Condition, row, text);
}

AnalyseResult AnalyseProgrammes(OptiSettings &s)
{
    AnalyseResult result;
    QString stage = QStringLiteral("Grundprogramm P0");
    // Without both tables nothing is read, and the failure names P0.
    if (!s.TableLeist || !s.TableZeit) {
        result.Failure = QStringLiteral("Could not analyze: \r\n") + stage;
        return result;
    }
    try {
        const TOXQCollection p0 = Tokenize(Entry(s.PList, 0));
        // Only a 27-token P0 changes the channel; token 9 must hold a valid channel whose factor
        // is positive.
        if (p0.Count() == 27) {
            const int channel = CheckedChannel(s, p0.at(9).Number);
            const float factor = s.Factors.at(size_t(channel - 1));
            if (!(factor > 0))
                throw AnalyseFailure();
            s.OptKanal = channel;
            s.EditOptKana = QString::number(channel);
            // This replaces the Interval/3600 that ReadLine set; time-table Pmax values are
            // divided by it.
            s.PeriodFactor = s.Interval / double(factor);
            s.PFaktor = factor;
        }
        // Odd programmes P1, P3, … hold shedding and even ones P2, P4, … hold reconnection for
        // relay n, one table column per relay.
        for (int n = 1; n <= s.RelayCount; ++n) {
            stage = QStringLiteral("Lastabwurf P%1").arg(2 * n - 1);
            ReadRelayProgramme(s, Entry(s.PList, 2 * n - 1), n, LeistRow::Shedding, 6, LeistRow::LeadTime);
        }
        for (int n = 1; n <= s.RelayCount; ++n) {
            stage = QStringLiteral("Lastzuschaltung P%1").arg(2 * n);
            ReadRelayProgramme(s, Entry(s.PList, 2 * n), n, LeistRow::Reconnection, 8, LeistRow::MinDuration);
        }
        ReadTimeProgrammes(s, stage);
        // Set before the messages so that P18 without an opener leaves the relay option on.
        s.CheckRelay = true;
        ReadReconnectionMessage(s, stage);
        ReadSheddingMessage(s, stage);

        stage = QStringLiteral("Rotation H16");
        s.CheckRota = Tokenize(Entry(s.HList, 16)).Count() == 23;

        stage = QStringLiteral("Datenglättung H17");
        const TOXQCollection h17 = Tokenize(Entry(s.HList, 17));
        // Page 1 is chosen once reading reaches H17, and page 0 only when H1 has 17 tokens; a
        // failure before H17 keeps the default 0.
        result.ActivePage = 1;
        // Only a 17-token H17 sets CheckGlatt, and nothing here clears it, so the value from the
        // controls survives otherwise.
        if (h17.Count() == 17)
            s.CheckGlatt = true;
        // A leading channel in H17 that differs from the optimisation channel is shown as the
        // other channel, with ZahlCheck on.
        if (s.OptKanal != 0 && !h17.isEmpty() && h17.at(0).Class == TokenClass::Channel
            && h17.at(0).Number != s.OptKanal) {
            s.EditAnderer = ProgrammeChannelText(CheckedChannel(s, h17.at(0).Number), false);
            s.ZahlCheck = true;
        }

        stage = QStringLiteral("Zeitsteuerung H01");
        const TOXQCollection h1 = Tokenize(Entry(s.HList, 1));
        if (h1.Count() == 17) {
            s.EditGlatt = QString::number(StrToIntDef(h1.at(3).Text, 0));
            result.ActivePage = 0;
            s.EditSperr = QString::number(StrToIntDef(h1.at(6).Text, 0));
        }
    } catch (const std::exception &) {
        result.Failure = QStringLiteral("Could not analyze: \r\n") + stage;
    }
    // The time table is checked after a failure as well, so the rows read so far are checked too.
    result.Check = CheckTimeTable(*s.TableZeit, s.TimeEntries);
    return result;
}
