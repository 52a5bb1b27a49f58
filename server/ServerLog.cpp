/*
 * Builds the log's lines and sends them to the log file, the memo or both. Commands and received
 * bytes pass through filters that take out the bus's SYN and SUB framing and cut off station
 * passwords, and then at most MaxQuoted characters of them are quoted. ServerLog owns the file and
 * a single-shot flush timer, which a written line may restart. LogLine decides once, when it is
 * constructed, whether to build into the file's buffer, build a QString for the memo, or build
 * nothing. ReceivedTextFilter, and the ReadComLine that holds one, keep their state between
 * batches, so a word split over two reads is still seen whole.
 */
#include "ServerLog.h"

#include "Clock.h"
#include "CodePage.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// A number's decimal digits, appended.
void AppendNumber(std::string &out, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.append(digits, end - digits);
}

// The parts of a command as a log shows them, in OEM bytes, handed to `out` one after another.
template <typename Out>
void ShowCommand(QByteArrayView bytes, Out out)
{
    // i counts the leading STX and SYN bytes; they are quoted unchanged, ahead of the text.
    qsizetype i = 0;
    while (i < bytes.size() && (bytes.at(i) == Bus::STX || bytes.at(i) == Bus::SYN))
        ++i;
    // The bus never sees SYN and SUB: a word they split reaches it whole.
    QByteArrayView text = bytes.sliced(i);
    const auto framing = [](char c) { return c == Bus::SYN || c == Bus::SUB; };
    // joined is declared outside the if because text may view it until the end of the function.
    QByteArray joined;
    if (std::any_of(text.begin(), text.end(), framing)) {
        joined = text.toByteArray();
        joined.removeIf(framing);
        text = joined;
    }
    // shown is the leading bytes plus what ShownOemLength lets show of the text, and quoted caps
    // that at MaxQuoted. For example, 2 leading bytes and 1100 shown text bytes give shown 1102
    // and quoted 1024. The output is then the 2 leading bytes, 1022 text bytes and "... (78
    // more)".
    const qsizetype shown = i + ShownOemLength(text);
    const qsizetype quoted = std::min(shown, qsizetype(MaxQuoted));
    out(bytes.first(std::min(i, quoted)));
    if (quoted > i)
        out(text.first(quoted - i));
    if (shown > MaxQuoted) {
        std::string more("... (");
        AppendNumber(more, shown - MaxQuoted);
        more.append(" more)");
        out(QByteArrayView(more.data(), qsizetype(more.size())));
    }
}

} // namespace

QString ShownCommand(const QByteArray &bytes)
{
    QString shown;
    ShowCommand(bytes, [&](QByteArrayView part) { shown += OemToUnicode(QByteArray::fromRawData(part.data(), part.size())); });
    return shown;
}

// Bytes go to m_filter in runs, and a run ends where the station's text begins a new word: two
// bytes after ACK, or after the hex digits that follow SUB. There are at most four of those
// digits, or fewer when a non-digit comes first. m_headerLeft and m_sumLeft carry over between
// calls, so a header split across batches still counts. For example, ACK, 'x', 'y', 'P' hands over
// ACK x y, starts a word, and then hands over 'P' at the end.
void ReceivedTextFilter::TakeOem(QByteArrayView bytes, std::string &shown)
{
    qsizetype from = 0;
    const auto wordStarts = [&](qsizetype at) {
        m_filter.TakeOem(bytes.sliced(from, at - from), shown);
        m_filter.StartWordOem(shown);
        from = at;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // A byte that is not a hex digit ends the SUB run early; the word starts at that byte,
        // which is then checked like any other.
        if (m_sumLeft > 0) {
            if (std::isxdigit(uchar(c))) {
                if (--m_sumLeft == 0)
                    wordStarts(i + 1);
                continue;
            }
            m_sumLeft = 0;
            wordStarts(i);
        }
        if (m_headerLeft > 0) {
            if (--m_headerLeft == 0)
                wordStarts(i + 1);
        } else if (c == Bus::ACK) {
            m_headerLeft = 2;
        } else if (c == Bus::SUB) {
            m_sumLeft = 4;
        }
    }
    m_filter.TakeOem(bytes.sliced(from), shown);
}

void ReadComLine::Write(ServerLog &log, qsizetype count, QByteArrayView bytes)
{
    if (!log.Wants(false)) {
        // Lines of a reply begin after a line end: the filter of the next starts there.
        m_filter = ReceivedTextFilter{};
        return;
    }
    m_shown.clear();
    // The filter runs even when the file then gives no line, so its word state stays in step with
    // the bytes.
    m_filter.TakeOem(bytes, m_shown);
    if (std::string *line = log.BeginFileLine()) {
        line->append("READCOM: ");
        AppendNumber(*line, count);
        line->push_back('/');
        // Only MaxQuoted bytes of the filtered text are converted; longer text gets "..." with no
        // count.
        AppendOemAsAnsi(*line, QByteArrayView(m_shown.data(), std::min(qsizetype(m_shown.size()), qsizetype(MaxQuoted))));
        if (m_shown.size() > size_t(MaxQuoted))
            line->append("...");
        log.EndFileLine();
    }
}

void ReadComLine::Reset()
{
    *this = ReadComLine{};
}

// QTimer::start restarts a running single-shot timer, so the flush comes FlushDelayMs after the
// latest line that started it.
ServerLog::ServerLog(QObject *parent) : QObject(parent)
{
    m_file.SetBuffered(true);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &ServerLog::Flush);
}

// Sets the file directly; a later SetBusTraffic or SetMemoCopy sets the file from their two
// switches alone.
void ServerLog::SetProtokoll(bool on)
{
    EnableFile(on);
}

void ServerLog::SetBusTraffic(bool on)
{
    m_traffic = on;
    EnableFile(m_traffic || m_memoCopy);
}

void ServerLog::SetMemoCopy(bool on)
{
    m_memoCopy = on;
    EnableFile(m_traffic || m_memoCopy);
}

// The file is held open while it is on: its descriptor is there before the clients take theirs.
void ServerLog::EnableFile(bool on)
{
    m_file.SetEnabled(on);
    if (on)
        m_file.Open();
}

void ServerLog::Write(const QString &text)
{
    if (m_file.Write(text))
        m_flushTimer.start();
}

void ServerLog::EndFileLine()
{
    if (m_file.EndLine())
        m_flushTimer.start();
}

void ServerLog::FileOnly(const QString &text)
{
    Write(text);
}

void ServerLog::Message(const QString &text, bool toMemo)
{
    Write(text);
    if (toMemo || m_memoCopy)
        emit MemoLine(QString("%1 %2").arg(LogFile::TimeText(), text));
}

void ServerLog::Message(const QString &text, LogTo to)
{
    Message(text, ToMemo(to));
}

void ServerLog::BusTrafficLine(const QString &name, const QByteArray &text)
{
    if (m_traffic)
        Write(QString("\r\n%1 <%2>%3").arg(name).arg(programClock().tickMs()).arg(ShownCommand(text)));
}

// The mode is chosen once. A line for the memo, asked for or copied, builds a QString; otherwise
// the file's buffer is used, and a null buffer means nothing is built and the line is dropped.
LogLine::LogLine(ServerLog &log, LogTo to) : m_log(log), m_toMemo(log.ToMemo(to))
{
    if (m_toMemo || log.m_memoCopy)
        m_text.emplace();
    else
        m_bytes = log.BeginFileLine();
}

LogLine::~LogLine()
{
    if (m_bytes)
        m_log.EndFileLine();
    else if (m_text)
        m_log.Message(*m_text, m_toMemo);
}

LogLine &LogLine::operator<<(const char *fixed)
{
    if (m_bytes)
        m_bytes->append(fixed);
    else if (m_text)
        m_text->append(QLatin1String(fixed));
    return *this;
}

LogLine &LogLine::operator<<(QStringView text)
{
    if (m_bytes)
        AppendAnsi(*m_bytes, text);
    else if (m_text)
        m_text->append(text);
    return *this;
}

LogLine &LogLine::operator<<(qint64 number)
{
    if (m_bytes)
        AppendNumber(*m_bytes, number);
    else if (m_text)
        m_text->append(QString::number(number));
    return *this;
}

LogLine &LogLine::operator<<(Command command)
{
    // Parts are converted from OEM straight into the file's buffer, with no QString in between.
    if (m_bytes)
        ShowCommand(command.bytes, [this](QByteArrayView part) { AppendOemAsAnsi(*m_bytes, part); });
    else if (m_text)
        m_text->append(ShownCommand(command.bytes.toByteArray()));
    return *this;
}
