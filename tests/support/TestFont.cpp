/*
 * Builds the pixel-test font and records a non-fatal test failure when the family actually used is
 * not the one asked for.
 */
#include "TestFont.h"

#include <QFontInfo>
#include <gtest/gtest.h>

QFont PixelTestFont(int pointSize)
{
    QFont font(QStringLiteral("DejaVu Sans"), pointSize);
    font.setStyleStrategy(QFont::NoAntialias);
    // QFontInfo reports the family that was really matched.
    if (QFontInfo(font).family() != font.family())
        ADD_FAILURE() << "font \"DejaVu Sans\" missing (tools/setup.sh installs it), got "
                      << QFontInfo(font).family().toStdString();
    return font;
}
