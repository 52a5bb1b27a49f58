#pragma once
// The program's image list: the pictures of menu items, tool buttons and windows by index
// (the table is in common/ThemeIcons).

#include <QIcon>

// An empty icon for an index the list does not have.
QIcon ImageListIcon(int index);
