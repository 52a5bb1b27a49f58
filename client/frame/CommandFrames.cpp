/*
 * Builds the request frames written to the server and splits the reply frames back into lines. It
 * decides when a reply is finished, whether it is only a prompt, and whether it asks for
 * credentials.
 */
#include "CommandFrames.h"

#include "OXAunit.h"
#include "StationCommands.h"

QString RequestFrame(const QString &text, uint8_t flag, int mode)
{
    if (flag == 0)
        return PeriodicFrame(text);
    // Flag 0 ignores mode. For example, "ABC" with flag 1 and mode 0 is sent as STX ABC CR SUB.
    return QChar(Ctl::STX) + text + QChar(Ctl::CR) + QChar(mode == 1 ? Ctl::LF : Ctl::SUB);
}

QString PeriodicFrame(const QString &text)
{
    return QChar(Ctl::STX) + text + QChar(Ctl::LF);
}

QStringList SplitReplyLines(const QString &frame)
{
    QStringList lines;
    QString rest = frame;
    while (!rest.isEmpty())
        lines += CutLine(rest);
    return lines;
}

bool IsRequestGivenUp(const QStringList &lines)
{
    if (lines.isEmpty())
        return false;
    static const QStringList endings = {QStringLiteral("<<TIMEOUT>>"), QStringLiteral("<<QUEUE FULL>>"),
                                        QStringLiteral("<<UNDEFINED>>"), QStringLiteral("<<CHECKSUM-ERROR>>")};
    return endings.contains(lines.last().trimmed());
}

bool IsReplyComplete(const QStringList &lines, uint8_t flag)
{
    return flag == 0 || (!lines.isEmpty() && (ReplyClassifier::IsPrompt(lines.last()) || IsRequestGivenUp(lines)));
}

bool IsPromptAlone(const QStringList &lines)
{
    qsizetype shown = 0;
    for (const QString &line : lines)
        if (!line.isEmpty() && (++shown > 1 || !ReplyClassifier::IsPrompt(line)))
            return false;
    return shown == 1;
}

std::optional<QString> CredentialRequestHint(const QString &frame)
{
    static const QLatin1String marker("<< **");
    const qsizetype p = frame.indexOf(marker);
    if (p < 0)
        return std::nullopt;
    const QString hint = frame.mid(p + marker.size());
    const qsizetype end = hint.indexOf(QLatin1String(" >>"));
    // For example, "<< **user >>" gives "user". With no closing " >>", the hint runs to the
    // frame's end.
    return end < 0 ? hint : hint.left(end);
}
