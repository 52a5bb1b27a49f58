#pragma once
// Text files as the memos hold them: in the file each line ends in CR LF, in the memo '\n' stands
// between lines. A file's last line break ends its last line and starts no further one, so a
// text loaded and saved unchanged stays the same file. Files are read with TextFileReader.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines of a memo's text: none for an empty memo.
QStringList MemoTextLines(const QString &memoText);
// The file's bytes of the lines, each ended by CR LF.
QByteArray EncodeTextFile(const QStringList &lines, bool oem);
