#include "ThemeIcons.h"

#include <QImage>
#include <gtest/gtest.h>

// Every image of both lists shows a picture (the icon theme is installed with the programs);
// an index outside a list shows none.
TEST(ThemeIcons, EveryImageOfBothListsHasAPicture)
{
    for (const ImageList list : {ImageList::Client, ImageList::Server}) {
        const QList<int> indexes = ImageListIndexes(list);
        ASSERT_FALSE(indexes.isEmpty());
        for (int index : indexes) {
            const QIcon icon = ImageListPicture(list, index);
            EXPECT_FALSE(icon.isNull()) << int(list) << " image " << index;
            EXPECT_FALSE(icon.pixmap(16).isNull()) << int(list) << " image " << index;
        }
    }
    EXPECT_TRUE(ImageListPicture(ImageList::Client, 4).isNull());
    EXPECT_TRUE(ImageListPicture(ImageList::Server, 0).isNull());
    EXPECT_TRUE(ImageListPicture(ImageList::Client, -1).isNull());
}

// The pictures come from the icon theme, not from the style's few standard icons.
TEST(ThemeIcons, TheThemeServesTheNamedIcons)
{
    for (const char *name : {"edit-select-all", "edit-cut", "edit-copy", "edit-paste", "document-save"})
        EXPECT_FALSE(ThemeIcon(name).isNull()) << name;
    EXPECT_TRUE(ThemeIcon("no-such-icon-anywhere").isNull());
    EXPECT_FALSE(ImageListPicture(ImageList::Client, 35).pixmap(16).toImage()
                     == ImageListPicture(ImageList::Client, 0).pixmap(16).toImage());
}
