#include "AboutBox.h"

#include "WindowsTestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

TEST(WebAddress, OnlyHttpAndHttpsWithAHost)
{
    EXPECT_EQ(WebAddress("https://example.org/oxa").toString(), "https://example.org/oxa");
    EXPECT_EQ(WebAddress(" HTTP://example.org ").scheme(), "http");
    for (const char *bad : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org",
                            "example.org", "/usr/bin/xterm", "http://", "smb://host/share"})
        EXPECT_TRUE(WebAddress(bad).isEmpty()) << bad;
}

TEST(AboutVersionText, Format)
{
    EXPECT_EQ(AboutVersionText("1.0.0", "14.12.2026 10:00"), "Version: 1.0.0 / 14.12.2026 10:00");
}

namespace {
// Collects the addresses the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher()
    {
        for (const char *scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char *scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

using AboutBox = MainFormTest;
}

TEST_F(AboutBox, OpensOnlyWebAddressesFromTheSettings)
{
    UrlCatcher catcher;
    main->IniWriteString("PROGRAMM", "HOMEPAGE", "https://example.org/home");
    main->IniWriteString("PROGRAMM", "INFOPAGE", "file:///etc/passwd");
    TAbfrDlgAbout about(*main);
    about.FormActivate();
    EXPECT_EQ(about.windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_TRUE(about.Version->text().startsWith("Version: "));
    EXPECT_EQ(about.Label4->text(), "");
    EXPECT_EQ(about.Label5->text(), "");    // no link for an address that is not opened

    about.ProgramIconClick();
    about.Label5Click();
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("https://example.org/home")});

    main->IniWriteString("PROGRAMM", "INFOPAGE", "http://example.org/info?a=1&b=2");
    about.FormActivate();
    EXPECT_TRUE(about.Label5->text().contains("a=1&amp;b=2")) << about.Label5->text().toStdString();
    about.Label5Click();
    EXPECT_EQ(catcher.opened.value(1), QUrl("http://example.org/info?a=1&b=2"));
}

#include "AboutBoxTest.moc"
