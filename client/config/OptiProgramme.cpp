/*
 * Turns the optimisation settings, the per-relay power table and the time table into the station's
 * programme lines, and supplies shared number, clock and list-line helpers. GenerateProgrammes
 * first checks and reorders the time table. A Generator then queues lines in a fixed order: P0,
 * P16, a shedding and a reconnection programme per relay, P17, P18, H1, a start line, the time
 * programmes from H2, then H16 and H17. Most lines copy a range of ProgrammeTemplate and replace
 * chosen entries. Any refusal throws Refused, which GenerateProgrammes turns into a text id with
 * arguments and an empty line list.
 */
#include "OptiProgramme.h"

#include "StationIdent.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// The tokens the programmes are built from, in groups; see GenerateProgrammes for which group
// makes which line and which entries are filled in.
constexpr std::array<const char *, 235> ProgrammeTemplate = {
    // 0..26 P0
    "itv#-", "sync/", "du", "a1=.", "-", "du", "a0", "*", "a19", "Eint-", "-", "3600", "*", "sw",
    "-", "du 2", "a2=.", "0", "<", "if", "sw", "a18", "P .", "else", "sw", "a17", "P .",
    // 27..47 shedding by power
    "rel-", "^", "if", "15", "sw", "-", "pmom-", "*", "<", "if", "rel ", "zeit-", "zeit*_-", "du",
    "a", "reln-", "p18", "eif", "else", "dr 2", "a18=",
    // 48..70 shedding by counter
    "rel-", "^", "if", "15", "sw", "-", "in-", "fest", "*", "*", "<", "if", "rel ", "zeit-",
    "zeit*_-", "du", "a", "reln-", "p18", "eif", "else", "dr 2", "a18=",
    // 71..91 reconnection by power
    "zeit*_-", "a", "-", "20", ">", "rel-", "&", "if", "pmom-", "*", ">", "if", "rel ", "zeit-",
    "zeit*_-", "reln-", "P17", "P16", "eif", "else", "dr 2",
    // 92..114 reconnection by counter
    "zeit*_-", "a", "-", "20", ">", "rel-", "&", "if", "in-", "fest", "*", "*", ">", "if", "rel ",
    "zeit-", "zeit*_-", "reln-", "P17", "P16", "eif", "else", "dr 2",
    // 115..124 P17 forward
    "", "a17", "2", "+/-", "du", "a17=.", "2*AR/2", ">/<", "if", "a17=",
    // 125..138 P17 backward
    "", "a17", "du", "1", "-", "a18=.", "2", "+/-", "du", "a17=.", "2*AR/2", ">/<", "if", "a17=",
    // 139..149 P18 with forward reconnection
    "a10=.", "a4=2", "a18", "2", "+", "du", "a18=.", "2*AR", ">", "if", "a18=1",
    // 150..164 P18 otherwise
    "a10=.", "a4=2", "a18", "du", "1", "+", "a17=.", "2", "+", "du", "a18=.", "2*AR", ">", "if",
    "a18=1",
    // 165..181 H1
    "zeit*_-", "a10", "-", "15", ">", "sync/", "120", ">", "sync/", "itv#-", "10", "-", "<", "&",
    "&", "if", "p0",
    // 182..204 H16 with rotation
    "sync", "iff", "relm 1..mrc=2", "rel 1..mrc=0", "a4", "a18", "+", "du", "a4=.", "2*AR-1", ">",
    "if", "a4=1", "eif", "a4", "du", "a18=.", "1", "+", "a17=.", "zeit*_-", "a10=.", "a4=0",
    // 205..215 H16 without rotation
    "sync", "iff", "relm 1..mrc=2", "rel 1..mrc=0", "a18=1", "a18", "1", "+", "a17=.", "zeit*_-",
    "a10=.",
    // 216..232 H17 with smoothing
    "eges-", "a3", "-", "3600", "*", "zeit*_-", "a10", "-", "du", "5", "<", "iff", "eges-", "a3=.",
    "eif", "/", "a0=.",
    // 233..234 message port suffixes
    ",Tx1 $", ",Tx2 $",
};
// Catches a template with fewer initialisers than its declared 235 entries, since the missing
// entries would be null pointers.
static_assert(std::ranges::none_of(ProgrammeTemplate, [](const char *t) { return t == nullptr; }));

// Message pieces.
const QString Open = QStringLiteral("!-- \"\\n\\r");
const QString OpenRelay = Open + QStringLiteral("%$");

// A refused send: the text number to show.
struct Refused
{
    // The caller shows this text number; args fill its placeholders, e.g. the interval limits.
    int textId;
    QStringList args = {};
};

using Fills = std::map<int, QString>;

// head, then the template entries first..last each after a ',', filled ones replaced.
QString Tokens(const QString &head, int first, int last, const Fills &fills = {})
{
    // Entries are read with at(), so an index beyond 234 throws std::out_of_range, which
    // GenerateProgrammes reports as CannotGenerate. Example: head "itv#-", entries 1..3 and fill
    // {2: "y"} give "itv#-,sync/,y,a1=.".
    QString text = head;
    for (int i = first; i <= last; ++i) {
        const auto fill = fills.find(i);
        text += QLatin1Char(',')
                + (fill != fills.end() ? fill->second : QString::fromLatin1(ProgrammeTemplate.at(size_t(i))));
    }
    return text;
}

// An operator text that goes into a programme: an apostrophe would end the programme and the
// station would run the rest at once; '"' and '%' would break the print. A condition or a command
// is tokens of the programme, so it may hold ',' ("A5,A6,&"); a message text may not, as it
// would split the tokens that are read back.
void CheckOperatorText(const QString &text, bool tokens)
{
    // Characters below a space are refused as well. Any refusal throws CannotGenerate instead of
    // dropping the character.
    for (const QChar c : text)
        if (c < QLatin1Char(' ') || QStringLiteral("'\"%").contains(c) || (!tokens && c == QLatin1Char(',')))
            throw Refused{OptiTextId::CannotGenerate};
}

QString CheckedInteger(const QString &cell)
{
    // At most nine digits, so the value always fits an int; "1234567890" and "+5" are refused. The
    // trimmed text is returned, not a number.
    static const QRegularExpression integer(QStringLiteral("^-?\\d{1,9}$"));
    const QString text = cell.trimmed();
    if (!integer.match(text).hasMatch())
        throw Refused{OptiTextId::CannotGenerate};
    return text;
}

// A plain decimal number, ',' or '.' as its point.
QString CheckedDecimal(const QString &cell)
{
    // Accepts "12", "12.", "1,5" and ".5", and refuses "", "+1" and "1e3". The text keeps its
    // comma; callers convert it.
    static const QRegularExpression decimal(QStringLiteral("^-?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString text = cell.trimmed();
    if (!decimal.match(text).hasMatch())
        throw Refused{OptiTextId::CannotGenerate};
    return text;
}

// A number written by FloatToStrF: no exponent form, no infinity in a programme.
QString NumberToken(double value, int precision, int digits)
{
    // Precision counts significant digits and digits counts decimals. A value with more integer
    // digits than precision comes back in E form and is refused, e.g. 12345678 with precision 7.
    // Trailing zeros are then stripped, so "2.50" becomes "2.5".
    if (!std::isfinite(value))
        throw Refused{OptiTextId::CannotGenerate};
    const QString text = StripTrailingZeros(CommaToPoint(FloatToStrF(value, precision, digits)));
    if (text.isEmpty() || text.contains(QLatin1Char('E')))
        throw Refused{OptiTextId::CannotGenerate};
    return text;
}

// The shortest text that reads back as the same single.
QString SingleText(float value)
{
    char buffer[64];
    // Without a precision, the fixed form is the shortest text that round-trips: 0.1f gives "0.1".
    // The 64-byte buffer holds any float in fixed form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        throw Refused{OptiTextId::CannotGenerate};
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

class Generator
{
public:
    // Binds the power table at construction, so s.TableLeist must already be known non-null. Run
    // writes OptKanal, PeriodFactor and PFaktor back into s even when it later refuses.
    explicit Generator(OptiSettings &s) : m_s(s), m_table(*s.TableLeist) {}

    QStringList Run();

private:
    int ChannelOf(const QString &text) const;
    // ParaTable takes the column first: relay n is column n, and row is one of the LeistRow rows.
    QString Cell(int row, int n) const { return m_table.GetCell(n, row); }
    QString PowerReference(int row, int n);
    // Every queued line gets a closing apostrophe, so a bare head such as "P3='" becomes the empty
    // programme "P3=''".
    void Queue(const QString &line) { m_lines << line + QLatin1Char('\''); }
    void QueueRelay(int n);
    QString MessageProgramme(bool shedding) const;

    OptiSettings &m_s;
    const ParaTable &m_table;
    QStringList m_lines;
    int m_c = 0;            // optimisation channel
    QString m_f;            // its power factor as written
    QChar m_r;              // relay digit
    int m_used = 0;         // relays with programmes
    int m_mismatch = 0;     // last channel of another unit
};

int Generator::ChannelOf(const QString &text) const
{
    // Any text whose channel lies outside 1..ChannelCount is refused.
    const int channel = TextToChannel(text);
    if (channel < 1 || channel > m_s.ChannelCount)
        throw Refused{OptiTextId::CannotGenerate};
    return channel;
}

// The power token of a shedding (row 2) or reconnection (row 3) line: a channel reference or
// the threshold number.
QString Generator::PowerReference(int row, int n)
{
    // A channel reference becomes pmom- plus the channel text, and the channel is recorded if its
    // unit differs from the optimisation channel's. A shedding number is reparsed and rewritten
    // with seven significant digits and two decimals. A reconnection number keeps its typed digits
    // with the point normalised and trailing zeros removed: "2,50" gives "2.5", while ".0" strips
    // to nothing and is refused.
    const QString cell = Cell(row, n);
    if (ClassifyThresholdCell(cell) == 1) {
        const int channel = ChannelOf(cell);
        if (m_s.Units.at(size_t(channel - 1)) != m_s.Units.at(size_t(m_c - 1)))
            m_mismatch = channel;
        return QStringLiteral("pmom-") + ProgrammeChannelText(channel, false);
    }
    if (row == LeistRow::Shedding)
        return NumberToken(TextToSingle(CheckedDecimal(cell)), 7, 2);
    const QString number = StripTrailingZeros(CommaToPoint(CheckedDecimal(cell)));
    if (number.isEmpty())
        throw Refused{OptiTextId::CannotGenerate};
    return number;
}

void Generator::QueueRelay(int n)
{
    // Relay n owns P(2n-1) for shedding, P(2n) for reconnection and the store a(n+10), so relay 3
    // gives P5, P6 and a13. The rel-N head stands where template entry 27 or 48 would begin the
    // shedding range.
    const QString N = QString::number(n);
    const QString shed = QStringLiteral("P%1='").arg(2 * n - 1);
    const QString reconnect = QStringLiteral("P%1='").arg(2 * n);
    // This chain target goes into a18. It is 2n+1 if another relay follows with a used column,
    // otherwise 1: relay 3 of 4 with column 4 used gives 7, and the last relay gives 1.
    const QString next = QString::number(n < m_s.RelayCount && RelayColumnUsed(m_table, n + 1) ? 2 * n + 1 : 1);
    const QString relayOn = QStringLiteral("rel %1=1").arg(n);
    const QString relayOff = QStringLiteral("rel %1=0").arg(n);
    const QString store = QStringLiteral("a%1").arg(n + 10);
    const QString head = QStringLiteral("rel-") + N;

    const QString shedCell = Cell(LeistRow::Shedding, n);
    const QString lead = CheckedInteger(Cell(LeistRow::LeadTime, n));
    // A "channel:quantity" cell sheds by counter. The part before ':' names the channel, and the
    // part after it must be an integer.
    if (ClassifyThresholdCell(shedCell) == 2) {
        const int k = ChannelOf(shedCell.section(QLatin1Char(':'), 0, 0));
        const QString q = CheckedInteger(shedCell.section(QLatin1Char(':'), 1));
        Queue(shed + Tokens(head, 49, 70,
                            {{51, lead}, {54, QStringLiteral("in-") + ProgrammeChannelText(k, false)}, {55, q},
                             {60, relayOn}, {64, store + QStringLiteral("=.")}, {65, QStringLiteral("reln-") + N},
                             {70, QStringLiteral("a18=") + next}}));
    } else {
        Queue(shed + Tokens(head, 28, 47,
                            {{30, lead}, {33, PowerReference(LeistRow::Shedding, n)}, {37, relayOn},
                             {41, store + QStringLiteral("=.")}, {42, QStringLiteral("reln-") + N},
                             {47, QStringLiteral("a18=") + next}}));
    }

    // With GroupZuschalt 2 or more, a relay gets no reconnection tokens, only the empty P(2n).
    if (m_s.GroupZuschalt >= 2) {
        Queue(reconnect);
        return;
    }
    const QString reconnectCell = Cell(LeistRow::Reconnection, n);
    const QString duration = CheckedInteger(Cell(LeistRow::MinDuration, n));
    if (ClassifyThresholdCell(reconnectCell) == 2) {
        const int k = ChannelOf(reconnectCell.section(QLatin1Char(':'), 0, 0));
        const QString q = CheckedInteger(reconnectCell.section(QLatin1Char(':'), 1));
        // The head is the shedding-by-counter one, as the stations know it.
        Queue(reconnect + Tokens(head, 93, 114,
                                 {{93, store}, {95, duration}, {97, head},
                                  {100, QStringLiteral("in-") + ProgrammeChannelText(k, false)}, {101, q},
                                  {106, relayOff}, {109, QStringLiteral("reln-") + N}}));
    } else {
        // Unlike the counter case, the head here is template entry 71 itself, and the rel- head
        // goes into entry 76.
        Queue(reconnect + Tokens(QString::fromLatin1(ProgrammeTemplate.at(71)), 72, 91,
                                 {{72, store}, {74, duration}, {76, head},
                                  {79, PowerReference(LeistRow::Reconnection, n)}, {83, relayOff},
                                  {86, QStringLiteral("reln-") + N}}));
    }
}

QString Generator::MessageProgramme(bool shedding) const
{
    // GroupMeld picks one of the two port suffixes, entries 233 and 234, so only 0 and 1 can be
    // used.
    if (m_s.GroupMeld < 0 || m_s.GroupMeld > 1)
        throw Refused{OptiTextId::CannotGenerate};
    const QString &text = shedding ? m_s.Edit1 : m_s.Edit3;
    const QString &command = shedding ? m_s.Edit2 : m_s.Edit4;
    CheckOperatorText(text, false);
    CheckOperatorText(command, true);
    // The returned text serves as the head of P17 or P18, followed there by their template tokens.
    return QStringLiteral("a10=.,") + BuildMessageTokens(m_s, text, command)
           + QString::fromLatin1(ProgrammeTemplate.at(size_t(233 + m_s.GroupMeld)));
}

QStringList Generator::Run()
{
    // An unparsable channel field counts as 1. OptKanal is written before the range check, so a
    // refused run still leaves that channel in the settings.
    m_c = StrToIntDef(m_s.EditOptKana, 1);
    m_s.OptKanal = m_c;
    if (m_c < 1 || m_c > m_s.ChannelCount || m_c > OptiLimits::Channels)
        throw Refused{OptiTextId::ChannelOutOfRange};
    if (m_s.Interval < OptiLimits::MinInterval || m_s.Interval > OptiLimits::MaxInterval)
        throw Refused{OptiTextId::IntervalOutOfRange,
                      {QString::number(OptiLimits::MinInterval), QString::number(OptiLimits::MaxInterval)}};
    const float factor = m_s.Factors.at(size_t(m_c - 1));
    // The negated comparison refuses NaN too. PeriodFactor is the interval divided by the factor,
    // e.g. 900 / 2.5 = 360.
    if (!(factor > 0) || !std::isfinite(factor))
        throw Refused{OptiTextId::CannotGenerate};
    m_f = SingleText(factor);
    m_s.PeriodFactor = m_s.Interval / double(factor);
    m_s.PFaktor = factor;
    // m_r is a single digit, hence at most nine relays. The table needs columns 0..RelayCount and
    // rows up to MinDuration.
    if (m_s.RelayCount < 1 || m_s.RelayCount > 9 || m_table.ColCount() <= m_s.RelayCount
        || m_table.RowCount() <= LeistRow::MinDuration || m_s.GroupZuschalt < 0)
        throw Refused{OptiTextId::CannotGenerate};
    m_r = QChar(u'0' + m_s.RelayCount);
    const bool smoothing = m_s.CheckGlatt;
    int m = m_c;
    // Another measuring channel replaces the optimisation channel for H17 only when it names a
    // valid channel; otherwise m stays m_c.
    if (m_s.ZahlCheck) {
        const int other = TextToChannel(m_s.EditAnderer);
        if (other >= 1 && other <= m_s.ChannelCount && other <= OptiLimits::Channels)
            m = other;
    }
    const QString mText = ProgrammeChannelText(m, false);

    // P0 takes the optimisation channel's energy token at entry 9 and the factor's shortest text
    // at entry 11.
    Queue(QStringLiteral("P0='")
          + Tokens(QString::fromLatin1(ProgrammeTemplate.at(0)), 1, 26,
                   {{9, QStringLiteral("Eint-") + ProgrammeChannelText(m_c, false)}, {11, m_f}}));
    Queue(m_s.GroupZuschalt == 0 ? QStringLiteral("P 16='rel-1..%1,^,if,a17,1,-,a18=.,eif'").arg(m_r)
                                 : QStringLiteral("P 16=''"));

    // Relays form a chain from relay 1. The first unused column ends it, and every later relay
    // gets empty programmes even if its column is filled. RelayCount 4 with column 2 empty gives
    // one used relay and empty P3..P8.
    bool chain = true;
    for (int n = 1; n <= m_s.RelayCount; ++n) {
        if (!chain || !RelayColumnUsed(m_table, n)) {
            chain = false;
            Queue(QStringLiteral("P%1='").arg(2 * n - 1));
            Queue(QStringLiteral("P%1='").arg(2 * n));
            continue;
        }
        ++m_used;
        QueueRelay(n);
    }
    // With three used relays these are "6" and "5", and they are written into P17, P18 and H16 in
    // place of template entries.
    const QString twiceUsed = QString::number(2 * m_used);
    const QString lastOfUsed = QString::number(2 * m_used - 1);

    // GroupZuschalt 0 takes the forward tokens 116..124 and 1 the backward tokens 126..138. Both
    // skip their empty first entry, whose place the message programme takes. Any other value
    // leaves P17 empty.
    if (m_s.GroupZuschalt == 0)
        Queue(QStringLiteral("P17='") + Tokens(MessageProgramme(false), 116, 124,
                                               {{118, QStringLiteral("+")}, {121, twiceUsed},
                                                {122, QStringLiteral(">")}, {124, QStringLiteral("a17=2")}}));
    else if (m_s.GroupZuschalt == 1)
        Queue(QStringLiteral("P17='") + Tokens(MessageProgramme(false), 126, 138,
                                               {{132, QStringLiteral("-")}, {135, QStringLiteral("2")},
                                                {136, QStringLiteral("<")}, {138, QStringLiteral("a17=") + twiceUsed}}));
    else
        Queue(QStringLiteral("P17='"));

    // P18 always calls MessageProgramme, so GroupMeld and the shedding texts are checked even when
    // P17 is empty. Its length is measured before the closing apostrophe is added.
    const QString p18 = QStringLiteral("P18='")
                        + (m_s.GroupZuschalt == 0 ? Tokens(MessageProgramme(true), 140, 149, {{146, lastOfUsed}})
                                                  : Tokens(MessageProgramme(true), 151, 164, {{161, lastOfUsed}}));
    if (p18.size() > OptiLimits::MaxP18Length)
        throw Refused{OptiTextId::P18TooLong};
    Queue(p18);

    // Entry 168 takes the smoothing value, or 5 without smoothing, and entry 171 the EditSperr
    // value; unparsable fields give 0.
    Queue(QStringLiteral("H1='")
          + Tokens(QString::fromLatin1(ProgrammeTemplate.at(165)), 166, 181,
                   {{168, smoothing ? QString::number(StrToIntDef(m_s.EditGlatt, 0)) : QStringLiteral("5")},
                    {171, QString::number(StrToIntDef(m_s.EditSperr, 0))}}));
    m_lines << QStringLiteral("a18=1,a17=2,a4=0,relm 1..%1=2").arg(m_r) + QLatin1Char('\'');

    // Time programmes H2.. end before H16.
    if (m_s.TimeEntries.isEmpty() || m_s.TimeEntries.Count() > OptiLimits::MaxTimeRows - 1)
        throw Refused{OptiTextId::CannotGenerate};
    // Classes 0..2 compare wtag with <= against 7, 6 and 5; classes 3..9 compare with == against
    // 1..7.
    static const char *const DayLimits[10][2] = {{"7", "<="}, {"6", "<="}, {"5", "<="}, {"1", "=="}, {"2", "=="},
                                                 {"3", "=="}, {"4", "=="}, {"5", "=="}, {"6", "=="}, {"7", "=="}};
    int k = 2;
    for (const TimeEntryRecord &entry : m_s.TimeEntries) {
        if (entry.DayClass > 9)
            throw Refused{OptiTextId::CannotGenerate};
        CheckOperatorText(entry.Text, true);
        const QString day = QStringLiteral("wtag,%1,%2").arg(QLatin1String(DayLimits[entry.DayClass][0]),
                                                             QLatin1String(DayLimits[entry.DayClass][1]));
        const QString limit = TimeLimitTokens(entry.Text, entry.Pmax, m_s.PeriodFactor);
        const QString g = QStringLiteral("if") + limit + QStringLiteral(",eif");
        // Time is a day fraction: 0.3125 gives 27000 s. The H line then shows 07:30, and its two
        // continuation lines test hh > 7, or hh == 7 and mm >= 30.
        const int seconds = RoundHalfEven(entry.Time * 86400);
        const QString l1 = day + QStringLiteral(",if,hh,%1,").arg(seconds / 3600);
        Queue(QStringLiteral("H%1='iff %2:xx,").arg(k).arg(ClockText(entry.Time)) + day
              + QStringLiteral(",if") + limit + QStringLiteral(",eif'"));
        Queue(l1 + QStringLiteral(">,") + g);
        Queue(l1 + QStringLiteral("==,mm,%1,>=,&,").arg(seconds % 3600 / 60) + g);
        ++k;
    }
    // Unused numbers up to HEntries+1, never past H15, get empty programmes. For example, three
    // entries with HEntries 14 leave H5..H15 empty.
    for (; k < m_s.HEntries + 2 && k < 16; ++k)
        Queue(QStringLiteral("H%1=''").arg(k));

    const QString allRelays = QStringLiteral("1..") + m_r;
    // Both variants replace the template's relm/rel range with the station's relays. Rotation also
    // writes the last used shedding programme into entry 191.
    if (m_s.CheckRota)
        Queue(QStringLiteral("H16='")
              + Tokens(QString::fromLatin1(ProgrammeTemplate.at(182)), 183, 204,
                       {{184, QStringLiteral("relm %1=2").arg(allRelays)},
                        {185, QStringLiteral("rel %1=0").arg(allRelays)}, {191, lastOfUsed}}));
    else
        Queue(QStringLiteral("H16='")
              + Tokens(QString::fromLatin1(ProgrammeTemplate.at(182)), 206, 215,
                       {{207, QStringLiteral("relm %1=2").arg(allRelays)},
                        {208, QStringLiteral("rel %1=0").arg(allRelays)}}));
    // With smoothing, H17 starts from the measuring channel's eges- token and puts the factor text
    // at entry 219. Otherwise it only copies pmom of m, written as a plain number.
    if (smoothing)
        Queue(QStringLiteral("H17='")
              + Tokens(QStringLiteral("eges-") + mText, 217, 232,
                       {{219, m_f}, {228, QStringLiteral("eges-") + mText}}));
    else
        Queue(QStringLiteral("H17='pmom-%1,a0=.'").arg(m));

    // Checked only after all lines are built, so the last mismatching channel found is the one
    // named. The caller discards the built lines.
    if (m_mismatch != 0)
        throw Refused{OptiTextId::UnitMismatch,
                      {ProgrammeChannelText(m_c, true), m_s.Units.at(size_t(m_c - 1)),
                       ProgrammeChannelText(m_mismatch, true), m_s.Units.at(size_t(m_mismatch - 1))}};
    return m_lines;
}

int CheckedDayClass(const QString &text)
{
    // Unparsable text counts as class 0, and numbers outside 0..9 give -1.
    const int day = StrToIntDef(text, 0);
    return day >= 0 && day <= 9 ? day : -1;
}

} // namespace

int ClassifyThresholdCell(const QString &text)
{
    // ':' is tested first, so "K3:10" is a counter cell (2). Any K, k, V or v makes a channel
    // reference (1); anything else is a plain number (0).
    if (text.contains(QLatin1Char(':')))
        return 2;
    for (const QChar c : QStringLiteral("KkVv"))
        if (text.contains(c))
            return 1;
    return 0;
}

int StrToIntDef(const QString &text, int def)
{
    bool ok = false;
    // Trimmed and read as decimal; overflowing or non-numeric text returns def.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : def;
}

QString FloatToStrF(double value, int precision, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // 18 significant digits, rounded half away from zero at the last digit kept, as the
    // decimal conversion of the programs does (printf would round the binary value).
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
    std::string mantissa(1, buffer[0]);
    mantissa.append(buffer + 2, 17);
    int exponent = std::atoi(std::strchr(buffer, 'e') + 1);     // of the first digit
    // Example: 123.456 with precision 7 and 2 decimals keeps 3 + min(2, 4) = 5 digits, "12345". It
    // rounds on the next digit 6 to "12346" and prints "123.46". A value needing more integer
    // digits than precision prints one digit, a point, precision-1 digits and a two-digit
    // exponent.
    const int keep = exponent + 1 > precision ? precision
                                              : exponent + 1 + std::min(digits, precision - (exponent + 1));
    // keep goes negative for tiny values: 0.0000123 with 2 decimals gives -2. Then nothing is
    // kept, the rounding test is skipped, and the result is "0.00".
    std::string kept = mantissa.substr(0, size_t(std::max(keep, 0)));
    if (keep >= 0 && mantissa.at(size_t(keep)) >= '5') {
        int i = int(kept.size()) - 1;
        for (; i >= 0 && kept.at(size_t(i)) == '9'; --i)
            kept.at(size_t(i)) = '0';
        if (i >= 0) {
            ++kept.at(size_t(i));
        } else {
            kept.insert(kept.begin(), '1');
            ++exponent;
        }
    }
    // Digit i stands for 10^(exponent - i).
    auto digitAt = [&](int i) { return QLatin1Char(i >= 0 && i < int(kept.size()) ? kept.at(size_t(i)) : '0'); };
    QString text;
    if (exponent + 1 > precision) {
        text += digitAt(0);
        text += QLatin1Char('.');
        for (int i = 1; i < precision; ++i)
            text += digitAt(i);
        text += QStringLiteral("E%1%2").arg(QLatin1Char(exponent < 0 ? '-' : '+')).arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    } else {
        if (exponent < 0)
            text += QLatin1Char('0');
        for (int i = 0; i <= exponent; ++i)
            text += digitAt(i);
        if (digits > 0)
            text += QLatin1Char('.');
        for (int i = 1; i <= digits; ++i)
            text += digitAt(exponent + i);
    }
    // A minus is added only when a non-zero digit is shown, so -0.001 with two decimals prints
    // "0.00".
    if (value < 0 && std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        text.prepend(QLatin1Char('-'));
    return text;
}

QString ProgrammeChannelText(int channel, bool withPrefix)
{
    // Channels 1..32 go through ChannelToText, and higher ones up to OptiLimits::Channels are
    // plain numbers, K-prefixed on request. Any other channel gives an empty string.
    if (channel >= 1 && channel <= 32)
        return ChannelToText(channel, withPrefix);
    if (channel > 32 && channel <= OptiLimits::Channels)
        return withPrefix ? QStringLiteral("K%1").arg(channel) : QString::number(channel);
    return QString();
}

void AddProgrammeListLine(TSpeziStringList &list, const QString &line, bool pList)
{
    constexpr int MaxProgramme = 255;
    static const QRegularExpression head(QStringLiteral("^\\s*[PH]\\s*(\\d{1,3})\\s*="),
                                         QRegularExpression::CaseInsensitiveOption);
    // The text after the first '=' goes to the index its P or H number names, padding with empty
    // strings. A line without a head, or with a number above 255, is appended. "P 5='rel-5, 15'"
    // sets entry 5 to "rel-5,15". In a P list, P17 and P18 lose spaces and apostrophes only
    // outside quotes, so their message texts keep their spaces.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString text = eq < 0 ? QString() : line.mid(eq + 1);
    const auto m = head.match(line);
    const int number = m.hasMatch() ? m.captured(1).toInt() : -1;
    const bool quoted = pList && (number == 17 || number == 18);
    const QString entry = quoted ? StripCharsOutsideQuotes(text, QStringLiteral(" '"))
                                 : StripChars(text, QStringLiteral(" '"));
    if (number < 0 || number > MaxProgramme) {
        list << entry;
        return;
    }
    while (list.size() <= number)
        list << QString();
    list[number] = entry;
}

QString ClockText(double time)
{
    // Rounds the day fraction to whole seconds: 0.75 gives "18:00", and 1.0 gives "24:00", since
    // hours do not wrap.
    const int seconds = RoundHalfEven(time * 86400);
    return QStringLiteral("%1:%2").arg(seconds / 3600, 2, 10, QLatin1Char('0')).arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'));
}

void InitTimeTableRows(ParaTable &table, int from)
{
    // Row 0 is never touched. Every row from `from` on gets the label "n." and default cells.
    for (int row = std::max(from, 1); row < table.RowCount(); ++row) {
        table.SetCell(ZeitCol::Label, row, QStringLiteral("%1.").arg(row));
        table.SetCell(ZeitCol::DayClass, row, QStringLiteral("0"));
        table.SetCell(ZeitCol::Time, row, QStringLiteral("00:00"));
        table.SetCell(ZeitCol::Pmax, row, QStringLiteral("0"));
        table.SetCell(ZeitCol::Condition, row, QString());
    }
}

TimeTableCheck CheckTimeTable(ParaTable &table, TOptiCollection &entries)
{
    // A row is accepted when its day class is 0..9, its Pmax is above 0 and InsertEntry grows the
    // collection; any other row is kept as rejected with its cells as typed. The table is then
    // rewritten from row 1, first with the accepted entries in collection order, then with the
    // rejected rows, relabelled. Each row from 1 on is one or the other, so all of them are
    // rewritten.
    entries.Clear();
    std::vector<QStringList> rejected;
    for (int row = 1; row < table.RowCount(); ++row) {
        const int day = CheckedDayClass(table.GetCell(ZeitCol::DayClass, row));
        TimeEntryRecord entry;
        entry.DayClass = uint8_t(std::max(day, 0));
        entry.Time = TextToTime(table.GetCell(ZeitCol::Time, row));
        entry.Pmax = TextToSingle(table.GetCell(ZeitCol::Pmax, row));
        // Condition text longer than MaxText is cut, and the cut text is what goes back into the
        // table.
        entry.Text = table.GetCell(ZeitCol::Condition, row).left(TimeEntryRecord::MaxText);
        const int before = entries.Count();
        if (day >= 0 && entry.Pmax > 0)
            entries.InsertEntry(entry);
        if (entries.Count() == before) {
            QStringList cells;
            for (int col = ZeitCol::DayClass; col <= ZeitCol::Condition; ++col)
                cells << table.GetCell(col, row);
            rejected.push_back(cells);
        }
    }
    int row = 1;
    for (const TimeEntryRecord &entry : entries) {
        table.SetCell(ZeitCol::DayClass, row, QString::number(entry.DayClass));
        table.SetCell(ZeitCol::Time, row, ClockText(entry.Time));
        table.SetCell(ZeitCol::Pmax, row, FloatToStrF(entry.Pmax, 7, 2));
        table.SetCell(ZeitCol::Condition, row, entry.Text);
        ++row;
    }
    for (const QStringList &cells : rejected) {
        table.SetCell(ZeitCol::Label, row, QStringLiteral("%1.").arg(row));
        for (int col = ZeitCol::DayClass; col <= ZeitCol::Condition; ++col)
            table.SetCell(col, row, cells.at(col - ZeitCol::DayClass));
        ++row;
    }
    return {entries.Count(), int(rejected.size())};
}

QString BuildMessageTokens(const OptiSettings &s, const QString &text, const QString &command)
{
    static const QString Closes[2][3] = {
        {QStringLiteral("\""), QStringLiteral(" %9.2! %<\""), QStringLiteral(" %9.2! %9.2!%<\"")},
        {QStringLiteral(" %DD%<\""), QStringLiteral(" %9.2! %DD%<\""), QStringLiteral(" %9.2! %9.2! %DD%<\"")},
    };
    // Up to two values lead the message. The first is the momentary power (a0 with smoothing, else
    // pmom of the typed channel) when CheckPMom is set. The second is the command, when it holds
    // more than spaces. Their count 0..2 and CheckZeit pick the closing piece, and CheckRelay
    // picks the opening. With CheckPMom, channel 3, no command and smoothing off, the result
    // starts "pmom-3," and ends with Closes[0][1].
    const bool hasCommand = !DeleteChar(command, QLatin1Char(' ')).isEmpty();
    const int values = (s.CheckPMom ? 1 : 0) + (hasCommand ? 1 : 0);
    const QString m = s.CheckGlatt ? QStringLiteral("a0") : QStringLiteral("pmom-%1").arg(StrToIntDef(s.EditOptKana, 1));
    QStringList lead;
    if (s.CheckPMom)
        lead << m;
    if (hasCommand)
        lead << command;
    QString tokens = lead.join(QLatin1Char(','));
    if (values > 0)
        tokens += QLatin1Char(',');
    return tokens + (s.CheckRelay ? OpenRelay : Open) + QLatin1Char(' ') + text
           + Closes[s.CheckZeit ? 1 : 0][values];
}

QString TimeLimitTokens(const QString &text, double pmax, double periodFactor)
{
    // The limit is Pmax scaled by PeriodFactor, e.g. 50 × 360 = 18000, printed with ten
    // significant digits and trailing zeros stripped.
    const QString v = NumberToken(pmax * periodFactor, 10, 4);
    const QString trimmed = text.trimmed();
    // A blank condition sets a19 unconditionally; otherwise the condition's tokens guard it
    // between if and eif.
    if (trimmed.isEmpty())
        return QStringLiteral(",a19=") + v;
    const QString tokenOrOne = DeleteChar(text, QLatin1Char(' ')).isEmpty() ? QStringLiteral("1") : text;
    return QLatin1Char(',') + tokenOrOne + QStringLiteral(",if,a19=") + v + QStringLiteral(",eif");
}

QString StripTrailingZeros(QString text)
{
    // Only text with a point is touched: "100" stays, "1.500" gives "1.5" and "2.0" gives "2".
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.size() >= 2 && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool RelayColumnUsed(const ParaTable &table, int n)
{
    auto zeroNumber = [&](int row) {
        const QString cell = table.GetCell(n, row);
        return ClassifyThresholdCell(cell) == 0 && TextToSingle(cell) == 0;
    };
    // A column is unused only when both thresholds are plain numbers equal to zero and lead time
    // and minimum duration read as 0, with unparsable values counting as 0. A channel or counter
    // threshold always marks it used.
    return !(zeroNumber(LeistRow::Shedding) && zeroNumber(LeistRow::Reconnection)
             && StrToIntDef(table.GetCell(n, LeistRow::LeadTime), 0) == 0
             && StrToIntDef(table.GetCell(n, LeistRow::MinDuration), 0) == 0);
}

ProgrammeResult GenerateProgrammes(OptiSettings &s)
{
    ProgrammeResult result;
    try {
        // Checked before Generator binds *TableLeist. The time table is checked and rewritten
        // first, so it stays reordered and Check stays set even when Run refuses.
        if (!s.TableLeist || !s.TableZeit)
            throw Refused{OptiTextId::CannotGenerate};
        result.Check = CheckTimeTable(*s.TableZeit, s.TimeEntries);
        result.Lines = Generator(s).Run();
    } catch (const Refused &refused) {
        result.Lines.clear();
        result.TextId = refused.textId;
        result.Args = refused.args;
    } catch (const std::exception &) {
        result.Lines.clear();
        result.TextId = OptiTextId::CannotGenerate;
    }
    return result;
}

ProgrammeResult ExampleMessage(const OptiSettings &s, bool shedding)
{
    ProgrammeResult result;
    // A reconnection example for a GroupZuschalt that gets no P17 yields only the bare line "!$'".
    if (!shedding && s.GroupZuschalt != 0 && s.GroupZuschalt != 1) {
        result.Lines << QStringLiteral("!$'");
        return result;
    }
    const QString &text = shedding ? s.Edit1 : s.Edit3;
    const QString &command = shedding ? s.Edit2 : s.Edit4;
    try {
        CheckOperatorText(text, false);
        CheckOperatorText(command, true);
    } catch (const Refused &refused) {
        result.TextId = refused.textId;
        return result;
    }
    // Uses the same message tokens as MessageProgramme, but prefixed with zeit- and relay 1's
    // reln- token and closed with ",!$'" instead of a port suffix.
    result.Lines << QStringLiteral("zeit-,reln-1,") + BuildMessageTokens(s, text, command) + QStringLiteral(",!$'");
    return result;
}
