/*
 * Looks up index in the client table of the program's pictures.
 */
#include "ImageList.h"

#include "ThemeIcons.h"

QIcon ImageListIcon(int index)
{
    return ImageListPicture(ImageList::Client, index);
}
