/*
 * Tests of the about box: its version line in each of the four languages, which web addresses from
 * the settings it links and opens, and that its texts, icon and caption fit. A UrlCatcher gathers
 * the addresses the box opens, and the tests compare them.
 */
#include "AboutBox.h"
#include "ClientTexts.h"

#include "TitleFit.h"
#include "UrlCatcher.h"
#include "WebAddress.h"
#include "WindowsTestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(AboutVersionText, SaysVersionInTheProgramsLanguage)
{
    // German and English share the word "Version", so only Italian and Portuguese differ; the
    // version and date come through unchanged.
    const std::pair<TLanguage, const char *> cases[] = {{laGer, "Version: 1.0.0 / 14.12.2026 10:00"},
                                                        {laEng, "Version: 1.0.0 / 14.12.2026 10:00"},
                                                        {laIta, "Versione: 1.0.0 / 14.12.2026 10:00"},
                                                        {laPor, "Versão: 1.0.0 / 14.12.2026 10:00"}};
    for (const auto &[language, text] : cases) {
        ApplyTextBases(language);
        EXPECT_EQ(AboutVersionText("1.0.0", "14.12.2026 10:00"), QString::fromUtf8(text));
    }
    // Restores German after the loop so the last language tested does not carry over.
    ApplyTextBases(laGer);
}

namespace {
using AboutBox = MainFormTest;
}

TEST_F(AboutBox, OpensOnlyWebAddressesFromTheSettings)
{
    // The catcher also takes file and javascript addresses, so an info page opened despite its
    // scheme would show up in urls; only the home page is expected there.
    UrlCatcher catcher({"http", "https", "file", "ftp", "javascript"});
    main->IniWriteString("PROGRAMM", "HOMEPAGE", "https://example.org/home");
    main->IniWriteString("PROGRAMM", "INFOPAGE", "file:///etc/passwd");
    TAbfrDlgAbout about(*main, main.get());
    about.FormActivate();
    EXPECT_EQ(about.windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_TRUE(about.Version->text().startsWith("Version: "));
    EXPECT_EQ(about.Label4->text(), "");
    EXPECT_EQ(about.Label5->text(), "");    // no link for an address that is not opened

    // Both clicks happen, but with a file address as the info page only the icon's home page is
    // expected to reach the catcher.
    about.ProgramIconClick();
    about.Label5Click();
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl("https://example.org/home")});

    main->IniWriteString("PROGRAMM", "INFOPAGE", "http://example.org/info?a=1&b=2");
    about.FormActivate();
    // In the link's rich text the query's ampersand is escaped; the address caught after the click
    // keeps it raw.
    EXPECT_TRUE(about.Label5->text().contains("a=1&amp;b=2")) << about.Label5->text().toStdString();
    about.Label5Click();
    EXPECT_EQ(catcher.urls.value(1), QUrl("http://example.org/info?a=1&b=2"));
}

// Without settings the box links the default pages; it shows the program's icon, and every text
// and the caption at their natural width.
TEST_F(AboutBox, ShowsItsIconAndLinkAndAllItsTextAtTheirNaturalSize)
{
    UrlCatcher catcher({"http", "https"});
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        ApplyTextBases(language);
        TAbfrDlgAbout about(*main, main.get());
        about.show();
        EXPECT_FALSE(about.ProgramIcon->icon().isNull());
        EXPECT_TRUE(about.Label5->text().contains(WebAddress(DefaultInfoPage).toDisplayString()))
            << about.Label5->text().toStdString();
        for (const QLabel *label : about.findChildren<QLabel *>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_GE(about.width(), TitleBarWidth(&about));
        about.ProgramIconClick();
        emit about.Label5->linkActivated("info");
    }
    ApplyTextBases(laGer);
    // Four languages with two clicks each give 4 × 2 = 8 addresses, and the first pair comes from
    // the German pass.
    EXPECT_EQ(catcher.urls.size(), 8);
    EXPECT_EQ(catcher.urls.value(0), WebAddress(DefaultHomePage));
    EXPECT_EQ(catcher.urls.value(1), WebAddress(DefaultInfoPage));
}

