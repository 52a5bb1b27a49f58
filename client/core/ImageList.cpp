/*
 * Maps image-list indices to standard pictures of the running Qt style; several indices share a
 * picture.
 */
#include "ImageList.h"

#include <QApplication>
#include <QStyle>
#include <map>

QIcon ImageListIcon(int index)
{
    static const std::map<int, QStyle::StandardPixmap> pictures = {
        {5, QStyle::SP_DialogCloseButton}, {6, QStyle::SP_FileIcon},          {7, QStyle::SP_DialogOpenButton},
        {8, QStyle::SP_DialogSaveButton},  {11, QStyle::SP_DialogHelpButton}, {19, QStyle::SP_DialogHelpButton},
        {27, QStyle::SP_FileDialogDetailedView}, {28, QStyle::SP_ComputerIcon}, {42, QStyle::SP_MessageBoxInformation},
        {43, QStyle::SP_DialogHelpButton}, {50, QStyle::SP_DialogDiscardButton}, {51, QStyle::SP_DialogOkButton},
        {78, QStyle::SP_TrashIcon},
    };
    const auto it = pictures.find(index);
    // Any index not in the table, negative ones included, gives a null QIcon. The style is asked
    // on every call.
    return it == pictures.end() ? QIcon() : QApplication::style()->standardIcon(it->second);
}
