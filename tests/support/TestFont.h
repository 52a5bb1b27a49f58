#pragma once
// A font for tests that read pixels: a family tools/setup.sh installs, chosen by name, drawn
// without anti-aliasing so every glyph pixel has the colour of the pen on any machine.

#include <QFont>

QFont PixelTestFont(int pointSize);
