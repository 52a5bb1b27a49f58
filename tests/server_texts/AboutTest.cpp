#include "About.h"

#include "TitleFit.h"
#include "UrlCatcher.h"
#include "WebAddress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

// The box shows its caption and the whole version line at their natural size, centred on the
// screen; icon and link open the pages of the settings, the defaults for empty ones, and
// nothing for an address that is no web page.
TEST(AboutBox, ShowsAllItsContentAndOpensOnlyWebPages)
{
    UrlCatcher catcher({"http", "https", "file"});
    TFormAbout about("https://example.org/home", "");
    about.show();
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(about.windowTitle(), exe);
    EXPECT_TRUE(about.Version->text().startsWith(exe.toUpper() + " V")) << about.Version->text().toStdString();
    for (const QLabel *label : about.findChildren<QLabel *>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    EXPECT_GE(about.width(), TitleBarWidth(&about));
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_LE((about.geometry().center() - about.screen()->availableGeometry().center()).manhattanLength(), 6);

    about.ProgramIcon->click();
    emit about.Label4->linkActivated("page");
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl("https://example.org/home"), WebAddress(DefaultInfoPage)}));

    TFormAbout unsafe("file:///etc/passwd", "javascript:alert(1)");
    unsafe.show();
    EXPECT_EQ(unsafe.Label4->text(), "");
    unsafe.ProgramIcon->click();
    emit unsafe.Label4->linkActivated("page");
    EXPECT_EQ(catcher.urls.size(), 2);
}
