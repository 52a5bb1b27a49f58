#pragma once
// What the terminal window computes without a widget: the lines to send, the reply lines to show,
// terminal text files and the printed page text.

#include "TextFileReader.h"

#include <QString>
#include <QStringList>

// Lines of a selection as the memo gives it (U+2029 or '\n' between lines); a break that ends
// the selection starts no further line. Empty lines in between are kept.
QStringList SelectionLines(const QString &selectedText);

// The non-empty reply lines (as received, in the ANSI code page), decoded from the OEM code page.
QStringList TerminalReplyLines(const QStringList &reply);

// ".DAT" files (any case) hold OEM text, all others Windows-1252.
bool IsOemTextFile(const QString &fileName);
// The same name with the extension ".BAK".
QString BackupFileName(const QString &fileName);
bool IsReadOnlyFile(const QString &fileName);

// Terminal files larger than this are refused.
constexpr qint64 MaxTerminalFileSize = 64 * 1024 * 1024;

// Each returns an empty text on success, else the error to show. The text is as TextFile.h reads
// and writes it.
QString OpenTerminalFile(const QString &fileName, TextFileReader &reader);
// The whole file at once.
QString LoadTerminalFile(const QString &fileName, QString &text);
// Writes the file's bytes; an existing file is kept as ".BAK" (an older ".BAK" is deleted first).
QString SaveTerminalFile(const QString &fileName, const QByteArray &bytes);

