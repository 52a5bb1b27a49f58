#pragma once
// A text file (as TextFile.h describes it) read a part at a time, in memory bounded by the part:
// each byte decoded through its code page, CR LF as '\n' also where one part ends between the two,
// and the break behind the last line starting no further line.

#include <QByteArray>
#include <QFile>
#include <QString>

class TextFileReader
{
public:
    enum CodePage { Ansi, Oem };   // Windows-1252, code page 850

    // The error to show, else empty.
    QString Open(const QString &fileName, CodePage codePage);
    // The first line longer than maxLength characters (or a read error) as the error to show, else
    // empty; the file is read through from its start in parts, and the reader left at its start.
    QString CheckLineLengths(qsizetype maxLength);
    qint64 Size() const { return m_size; }
    qint64 Left() const { return m_size - m_read; }
    // Appends the text of the next maxBytes bytes at most; the error to show, else empty (also at the
    // end). A file that shrinks meanwhile is an error.
    QString ReadPart(qint64 maxBytes, QString &text);

private:
    QString ReadError() const;

    QFile m_file;
    CodePage m_codePage = Ansi;
    qint64 m_size = 0;
    qint64 m_read = 0;
    bool m_heldCr = false;   // the last part ended in CR: a break if the next starts with LF
    QByteArray m_bytes;
};
