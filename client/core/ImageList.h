#pragma once
// The program's image list: the pictures of menu items, tool buttons and windows by index.

#include <QIcon>

// The few pictures the platform's style has a match for; an empty icon for the others.
QIcon ImageListIcon(int index);
