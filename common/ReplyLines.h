#pragma once
// How both programs read a station's reply lines.

#include <QString>

enum class ReplyKind { Plain, Message, NoAccess, Prompt };

// Sorts a reply line: a server or station message ("<<..."), a missing right ("ZUGRIFF", in any
// case), the station's prompt that ends a multi-line reply (3 or 4 characters ending in '>'), or
// plain text.
struct ReplyClassifier
{
    static bool IsMessage(const QString &line) { return line.contains(QLatin1String("<<")); }
    // The server gave the request up: no reply came from the station in its bus timeout.
    static bool IsTimeout(const QString &line) { return line.trimmed() == QLatin1String("<<TIMEOUT>>"); }
    static bool IsNoAccess(const QString &line) { return line.contains(QLatin1String("ZUGRIFF"), Qt::CaseInsensitive); }
    static bool IsPrompt(const QString &line)
    {
        return (line.size() == 3 || line.size() == 4) && line.endsWith(QLatin1Char('>'));
    }
    static ReplyKind Classify(const QString &line)
    {
        if (IsMessage(line))
            return ReplyKind::Message;
        if (IsNoAccess(line))
            return ReplyKind::NoAccess;
        return IsPrompt(line) ? ReplyKind::Prompt : ReplyKind::Plain;
    }
};
