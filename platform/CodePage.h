#pragma once
// The two 8-bit code pages of the system: OEM (code page 850) for station text and ".DAT" files,
// ANSI (Windows-1252) for settings, logs, grid files and terminal texts.

#include <QByteArray>
#include <QString>

QString OemToUnicode(const QByteArray &bytes);
QByteArray UnicodeToOem(const QString &text);   // characters without a place become '?'
QString AnsiToUnicode(const QByteArray &bytes);
QByteArray UnicodeToAnsi(const QString &text);  // characters without a place become '?'
