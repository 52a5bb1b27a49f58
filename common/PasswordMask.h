#pragma once
// Command text as it may be shown: a command that begins with "login" and a blank or tab, or with
// "passwort" (after an optional STX and station address, also as one of several commands joined
// by ',') is cut after that word, so no password reaches a log line, a status panel or a preview.

#include <QString>

QString MaskPassword(const QString &text);
