#pragma once
// What the client relies on in the stations' command language and replies.

#include "ReplyLines.h"

#include <QString>

// A command for a particular station begins with its address ("A1: ");
// several commands may be joined by ','. A help request is "? " and the topic.
inline const QString HelpRequestPrefix = QStringLiteral("? ");
inline const QString WhoAmICommand = QStringLiteral("whoami");
