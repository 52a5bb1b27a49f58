#pragma once
// The two 8-bit code pages of the system: OEM (code page 850) for station text and ".DAT" files,
// ANSI (Windows-1252) for settings, logs, grid files and terminal texts.

#include <QByteArray>
#include <QString>
#include <string>

QString OemToUnicode(const QByteArray &bytes);
QByteArray UnicodeToOem(const QString &text);   // characters without a place become '?'
QString AnsiToUnicode(const QByteArray &bytes);
QByteArray UnicodeToAnsi(const QString &text);  // characters without a place become '?'

// The same, appended to bytes already there; and OEM bytes appended as Windows-1252, as
// UnicodeToAnsi(OemToUnicode(bytes)) gives them.
void AppendAnsi(std::string &out, QStringView text);
void AppendOemAsAnsi(std::string &out, QByteArrayView bytes);

// The character of one OEM byte.
extern const char16_t *const OemHighHalf;
inline QChar OemChar(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return QChar(b < 0x80 ? char16_t(b) : OemHighHalf[b - 0x80]);
}

// Writes bytes through a temporary file renamed over fileName, so a failed write leaves the old
// file whole; ownerOnly makes the file readable by its owner alone. Empty on success, else why not.
QString WriteFileAtomically(const QString &fileName, const QByteArray &bytes, bool ownerOnly = false);
// A Windows-1252 file of at most maxBytes; throws std::runtime_error "Cannot read <file>: <reason>".
QString ReadAnsiFile(const QString &fileName, qint64 maxBytes);
// Text written so in Windows-1252; throws std::runtime_error "Cannot write <file>: <reason>".
void WriteAnsiFile(const QString &fileName, const QString &text);
