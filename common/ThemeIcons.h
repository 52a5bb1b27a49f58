#pragma once
// The pictures of the programs' image lists, by index, in one table: each index names an icon of
// the freedesktop naming scheme, taken from the desktop's icon theme, else from the files of the
// Tango theme (installed with the programs), else a standard icon of Qt's style.

#include <QIcon>
#include <QString>

enum class ImageList { Client, Server };

// The icon of an index; an empty icon for an index the list does not have.
QIcon ImageListPicture(ImageList list, int index);

// The icon of a standard name from the desktop's theme or the Tango files; empty when neither has it.
QIcon ThemeIcon(const QString &name);

// The indexes the list has, in rising order (for checks that each shows a picture).
QList<int> ImageListIndexes(ImageList list);
