// The stations' energy and power archives and the stack words the archive window's commands use.
//   "index~// t" pushes the interval archive's index of time t, the number of entries that end
//   after t ("index *": the newest entry, 1);
//   "du", "sw", "-", ">", "0", "if" and "!" work on the stack ("if" on 0 ends the line);
//   "<tag>~<ref>## list a b" reads: the interval archives (eint, pint) b entries from index a
//   towards the newest, the others entry a ('*' all of them, oldest first); '.' takes a or b
//   from the stack. <ref> "///" stamps a record with its interval's start, "/" and "//" with
//   its end. Records: "dd.mm.yy/hh:mm:ss;v1;v2".
// Values: interval energy channel*1000 + quarter of the day + station/100, power the same
// + 0.5; day, month and year entries channel*100 + n, their maxima channel*100 + n + 0.25, at
// 12:30 of their day.

#include "StationModel.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

enum class Span { Interval, Day, Month, Year };

struct ArchiveKind
{
    const char *tag;
    Span span;
    bool maximum;
    bool power;
};

constexpr ArchiveKind Kinds[] = {
    {"eint", Span::Interval, false, false}, {"etag", Span::Day, false, false},
    {"emon", Span::Month, false, false},    {"ejahr", Span::Year, false, false},
    {"pint", Span::Interval, false, true},  {"ptag", Span::Day, false, true},
    {"pmon", Span::Month, false, true},     {"pjahr", Span::Year, false, true},
    {"emax", Span::Day, true, false},       {"emtag", Span::Day, true, false},
    {"emmon", Span::Month, true, false},    {"emjahr", Span::Year, true, false},
    {"pmax", Span::Day, true, true},        {"pmtag", Span::Day, true, true},
    {"pmmon", Span::Month, true, true},     {"pmjahr", Span::Year, true, true},
};

// Entries of the day, month and year archives: n = 0 (newest) .. Count - 1.
int EntryCount(Span span)
{
    return span == Span::Day ? 11 : span == Span::Month ? 13 : 3;
}

QDateTime Newest(SimStation &s)
{
    if (!s.archiveNewest.isValid()) {
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 secs = QDateTime(now.date(), QTime(0, 0), Qt::UTC).secsTo(QDateTime(now.date(), now.time(), Qt::UTC));
        s.archiveNewest = QDateTime(now.date(), QTime(0, 0), Qt::UTC).addSecs(secs - secs % s.archiveInterval);
    }
    return s.archiveNewest;
}

int StartShift(const QString &reference, const SimStation &s)
{
    return reference == "///" ? s.archiveInterval : 0;
}

QDateTime StationTime(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text.trimmed(), "dd.MM.yy hh:mm:ss");
    if (!t.isValid())
        return {};
    // Two-digit years are 20xx.
    return QDateTime(t.date().addYears(t.date().year() < 2000 ? 100 : 0), t.time(), Qt::UTC);
}

qint64 Pop(StationModel &m)
{
    return m.stack().isEmpty() ? 0 : m.stack().takeLast().toLongLong();
}

void Push(StationModel &m, qint64 value)
{
    m.stack() += QString::number(value);
}

// The channels of "1..3+5"; empty when the list is no valid list of channels 1..64.
std::vector<int> Channels(const QString &list)
{
    std::vector<int> channels;
    for (const QString &item : list.split('+')) {
        const QStringList range = item.split("..");
        bool ok1 = false, ok2 = true;
        const int from = range.at(0).toInt(&ok1);
        const int to = range.size() > 1 ? range.at(1).toInt(&ok2) : from;
        if (!ok1 || !ok2 || range.size() > 2 || from < 1 || to > 64 || to < from)
            return {};
        for (int c = from; c <= to; ++c)
            channels.push_back(c);
    }
    return channels;
}

QString Record(const QDateTime &t, const std::vector<int> &channels, const std::function<double(int)> &value)
{
    QString line = t.toString("dd.MM.yy/hh:mm:ss");
    for (int c : channels)
        line += ';' + QString::number(value(c), 'f', 2);
    return line;
}

QDateTime EntryTime(const ArchiveKind &kind, const QDateTime &newest, int n)
{
    QDate day = newest.date();
    if (kind.span == Span::Day)
        day = day.addDays(-n);
    else if (kind.span == Span::Month)
        day = QDate(day.year(), day.month(), 1).addMonths(-n);
    else
        day = QDate(day.year() - n, 1, 1);
    return QDateTime(day, kind.maximum ? QTime(12, 30) : QTime(0, 0), Qt::UTC);
}

QStringList ReadArchive(StationModel &m, SimStation &s, const ArchiveKind &kind, const QString &reference,
                        const QString &args)
{
    QStringList words = QString(args).remove('#').split(' ', Qt::SkipEmptyParts);
    const std::vector<int> channels = Channels(words.value(0));
    if (channels.empty())
        return {"<<RANGE ERROR>>"};
    auto number = [&m](const QString &word, qint64 def) {
        if (word == ".")
            return Pop(m);
        bool ok = false;
        const qint64 v = word.toLongLong(&ok);
        return ok ? v : def;
    };
    const QDateTime newest = Newest(s);
    QStringList lines;
    if (kind.span == Span::Interval && !kind.maximum) {
        const qint64 first = number(words.value(1), 0);
        const qint64 count = number(words.value(2), 1);
        for (qint64 i = first; i > first - count && i >= 1; --i) {
            if (i > s.archiveEntries)
                continue;
            const QDateTime end = newest.addSecs(-(i - 1) * s.archiveInterval);
            const int quarter = (end.time().hour() * 60 + end.time().minute()) / 15;
            lines += Record(end.addSecs(-StartShift(reference, s)), channels, [&](int c) {
                return c * 1000 + quarter + s.number / 100.0 + (kind.power ? 0.5 : 0);
            });
        }
        return lines;
    }
    const int count = EntryCount(kind.span);
    const QString which = words.value(1);
    std::vector<int> entries;
    if (which == "*") {
        for (int n = count - 1; n >= 0; --n)
            entries.push_back(n);
    } else {
        const qint64 n = number(which, 0);
        if (n < 0 || n >= count)
            return {"<<RANGE ERROR>>"};
        entries.push_back(int(n));
    }
    for (int n : entries)
        lines += Record(EntryTime(kind, newest, n), channels,
                        [&](int c) { return c * 100 + n + (kind.maximum ? 0.25 : 0) + (kind.power ? 0.5 : 0); });
    return lines;
}

} // namespace

void StationModel::addArchiveCommands()
{
    for (const ArchiveKind &kind : Kinds)
        for (const QString reference : {"///", "//", "/"})
            addCommand(QString(kind.tag) + '~' + reference,
                       [kind, reference](StationModel &m, SimStation &s, const QString &args) {
                           return ReadArchive(m, s, kind, reference, args);
                       });
    addCommand("index", [](StationModel &m, SimStation &, const QString &) {
        Push(m, 1);
        return QStringList();
    });
    // The same for both time references: entries after an interval's start or after its end.
    for (const QString reference : {"///", "//", "/"})
        addCommand("index~" + reference, [](StationModel &m, SimStation &s, const QString &args) {
            const QDateTime t = StationTime(args);
            if (!t.isValid())
                return QStringList{"<<DATUM FALSCH>>"};
            const qint64 after = t.secsTo(Newest(s));
            Push(m, std::clamp<qint64>(after / s.archiveInterval, 0, s.archiveEntries));
            return QStringList();
        });
    addCommand("du", [](StationModel &m, SimStation &, const QString &) {
        const qint64 v = Pop(m);
        Push(m, v);
        Push(m, v);
        return QStringList();
    });
    addCommand("sw", [](StationModel &m, SimStation &, const QString &) {
        const qint64 b = Pop(m), a = Pop(m);
        Push(m, b);
        Push(m, a);
        return QStringList();
    });
    addCommand("-", [](StationModel &m, SimStation &, const QString &) {
        const qint64 b = Pop(m), a = Pop(m);
        Push(m, a - b);
        return QStringList();
    });
    addCommand(">", [](StationModel &m, SimStation &, const QString &) {
        const qint64 b = Pop(m), a = Pop(m);
        Push(m, a > b ? 1 : 0);
        return QStringList();
    });
    addCommand("0", [](StationModel &m, SimStation &, const QString &) {
        Push(m, 0);
        return QStringList();
    });
    addCommand("if", [](StationModel &m, SimStation &, const QString &) {
        if (Pop(m) == 0)
            m.skipRest();
        return QStringList();
    });
    // "kanal&&## 1..3" names the channels, "Kanal%1" where the station has no name.
    addCommand("kanal&&", [](StationModel &, SimStation &s, const QString &args) {
        const std::vector<int> channels = Channels(QString(args).remove('#').trimmed());
        if (channels.empty())
            return QStringList{"<<RANGE ERROR>>"};
        const auto it = s.params.find("KANAL");
        QStringList names;
        for (int c : channels) {
            const bool named = it != s.params.end() && size_t(c) <= it->second.size();
            names += named ? it->second.at(size_t(c - 1)) : QString("Kanal%1").arg(c);
        }
        return QStringList{names.join(';')};
    });
}
