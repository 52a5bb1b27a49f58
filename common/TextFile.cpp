#include "TextFile.h"

#include "CodePage.h"

QByteArray EncodeTextLines(const QString &text, bool oem)
{
    // Both code pages keep '\n' as it is.
    return (oem ? UnicodeToOem(text) : UnicodeToAnsi(text)).replace('\n', "\r\n");
}
