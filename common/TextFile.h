#pragma once
// Text files as the memos hold them: in the file each line ends in CR LF, in the memo '\n' stands
// between lines. A file's last line break ends its last line and starts no further one, so a
// text loaded and saved unchanged stays the same file: an empty memo is an empty file, any other
// gets one more CR LF behind its last line. Files are read with TextFileReader.

#include <QByteArray>
#include <QString>

// Memo text ('\n' between lines) in the file's code page, each '\n' a CR LF.
QByteArray EncodeTextLines(const QString &text, bool oem);
