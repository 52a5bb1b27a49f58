#pragma once
// Record lists and text helpers shared by the main window, the station windows and the LAN server.

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

class QPrinter;

// round(v) of the programs' arithmetic: the nearest whole number, a half going to the even one.
int RoundHalfEven(double value);

// Shows "Memory-Error"; a list that could not store a record stays unchanged.
void ShowMemoryError();

// A list of record copies; the caller keeps its own record.
template <typename Record>
class RecordList
{
public:
    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const Record &at(int index) const { return m_items.at(size_t(index)); }
    Record &at(int index) { return m_items.at(size_t(index)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }

    void Add(const Record &record) { Insert(record, Count()); }
    void Insert(const Record &record, int index)
    {
        if (index < 0 || index > Count())
            throw std::out_of_range("RecordList::Insert");
        try {
            m_items.insert(m_items.begin() + index, record);
        } catch (const std::bad_alloc &) {
            ShowMemoryError();
        }
    }
    void Delete(int index)
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("RecordList::Delete");
        m_items.erase(m_items.begin() + index);
    }
    void Clear()
    {
        while (!m_items.empty())
            m_items.pop_back();
    }

private:
    std::vector<Record> m_items;
};

// A queued command, a periodic command or a step of a station window's step list.
struct CommandRecord
{
    int32_t Key = 0;        // window that receives the reply; 0 = none
    uint8_t Flag = 0;       // 0: one frame; 1: several lines up to the station's prompt
    int32_t Value = 0;      // period in ms of a periodic command; low 16 bits = WParam of the reply
    int64_t Tick = 0;       // millisecond tick of the last run
    uint8_t Station = 0;
    int32_t Step = 0;
    int32_t Selector = 0;
    QString Text;
};
using TBefeCollection = RecordList<CommandRecord>;

struct ProgrammeToken
{
    static constexpr int MaxText = 20;
    uint8_t Class = 0;
    uint8_t Subtype = 0;
    float Value = 0;
    int32_t Number = 0;
    QString Text;           // at most MaxText characters
};

class TOXQCollection : public RecordList<ProgrammeToken>
{
public:
    void Add(ProgrammeToken token);
};

struct VirtualSourceRecord
{
    uint8_t Station = 0;
    uint8_t Channel = 0;
    long double Factor = 0;
};

// Sorted by station, then factor, then channel; a new record goes after equal ones.
class TKanalCollection : public RecordList<VirtualSourceRecord>
{
public:
    void InsertSource(const VirtualSourceRecord &record);
    static int CompareSources(const VirtualSourceRecord &a, const VirtualSourceRecord &b);
};

// Sorted by station number; the record type needs a `Station` byte and nothing else is looked at.
template <typename Record>
class TLANCollection : public RecordList<Record>
{
public:
    static int CompareStations(const Record &a, const Record &b)
    {
        return a.Station < b.Station ? -1 : a.Station > b.Station ? 1 : 0;
    }
    void InsertStation(const Record &record)
    {
        int i = 0;
        while (i < this->Count() && CompareStations(this->at(i), record) <= 0)
            ++i;
        this->Insert(record, i);
    }
    // True and the index of the record with the same station; else false and Count.
    bool FindStation(const Record &record, int &index) const
    {
        for (index = 0; index < this->Count(); ++index)
            if (CompareStations(this->at(index), record) == 0)
                return true;
        return false;
    }
};

struct TimeEntryRecord
{
    static constexpr int MaxText = 30;
    uint8_t DayClass = 0;
    double Time = 0;        // time of day, fraction of a day
    float Pmax = 0;
    QString Text;           // at most MaxText characters
};

// Sorted by time, then day class, then text; an entry equal to a stored one is not stored.
class TOptiCollection : public RecordList<TimeEntryRecord>
{
public:
    void InsertEntry(TimeEntryRecord entry);
    static int CompareEntries(const TimeEntryRecord &a, const TimeEntryRecord &b);
    bool FindEntry(const TimeEntryRecord &entry, int &index) const;
};

class TSpeziStringList : public QStringList
{
public:
    using QStringList::QStringList;
    int FirstThat(const QString &text) const;   // first line containing text, -1 when none
};

// Text helpers.
QString CutField(QString &text, QChar sep);
QString CutLine(QString &text);
QString BeforeChar(const QString &text, QChar ch);
QString AfterChar(const QString &text, QChar ch);
QString AfterCharOrEmpty(const QString &text, QChar ch);
QString KeywordName(const QString &keyword);
QString DropLastChar(const QString &text);
QString FitToWidth(const QString &text, int width);
QString RepeatChar(QChar ch, int count);
int CountChar(const QString &text, QChar ch);
QString ReplaceChar(const QString &text, QChar oldCh, QChar newCh);
QString DeleteChar(const QString &text, QChar ch);
QString StripChars(const QString &text, const QString &chars);
// The inside-quotes state starts outside at every call: each text is one programme line.
QString StripCharsOutsideQuotes(const QString &text, const QString &chars);
QString UpperCaseOutsideQuotes(const QString &text);
bool IsDigit(QChar ch);
bool IsAllDigits(const QString &text);
// Link text is carried byte for byte as Windows-1252; this reads such a text as OEM (850) bytes.
QString OemToAnsiText(const QString &text);
double TextToTime(const QString &text);     // fraction of a day; 0 when not a time
float TextToSingle(const QString &text);    // 0 when not a number
QString ToLocalDecimal(const QString &text);
QString CommaToPoint(const QString &text);
QString FactorSuffix(float factor);
QString StationDateTimeText(const QDateTime &time);
// Fills bytes from a list such as "1..3+7"; returns the index of the last entry written, -1
// when none. A value above 255 or a range past the end throws std::out_of_range.
int ParseRangeList(std::span<uint8_t> bytes, QString text);
QString RangeListText(std::span<const uint8_t> bytes);
int FindNumberedItem(const QStringList &list, const QString &text);
int IndexOfUpper(const QStringList &list, const QString &text);
void FillNumberList(QStringList &list, const QString &names, int count);
void FillFieldList(QStringList &list, const QString &text);
// The program's printer, shared by every window.
QPrinter &DefaultPrinter();
// A text as the programs print a memo: `emptyLines` empty lines, ten blanks and the title, as
// many empty lines again, then every line after ten blanks.
QStringList PrintedTextLines(const QString &title, const QStringList &lines, int emptyLines);
// Prints text lines in a fixed-pitch copy of the font, a tenth of the page in from the left and
// the top, on as many pages as they need; with a title every page begins with
// "<title> <pageWord> -<n>-". A line wider than the page between its margins goes on in the next.
void PrintLines(const QStringList &lines, const QString &title, const QFont &font,
                QPrinter &printer = DefaultPrinter(), const QString &pageWord = QString());
// The text in lines no wider than width: broken at the last blank that fits (the blank dropped),
// a word wider than the width where it has to be.
QStringList WrapToWidth(const QString &text, const QFontMetrics &metrics, int width);
