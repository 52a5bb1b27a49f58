/*
 * Tests WebAddress, which gives an empty URL for anything but an http or https address with a
 * host, and WebLinkText, which wraps a URL in an HTML anchor with its text escaped.
 */
#include "WebAddress.h"

#include <gtest/gtest.h>

TEST(WebAddress, OnlyHttpAndHttpsWithAHost)
{
    EXPECT_EQ(WebAddress("https://example.org/oxa").toString(), "https://example.org/oxa");
    // Surrounding spaces are trimmed and the scheme comes back lower-case.
    EXPECT_EQ(WebAddress(" HTTP://example.org ").scheme(), "http");
    for (const char *bad : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "mailto:a@b.c",
                            "example.org", "/usr/bin/xterm", "http://", "https://", "smb://host/share"})
        EXPECT_TRUE(WebAddress(bad).isEmpty()) << bad;
    EXPECT_FALSE(WebAddress(DefaultHomePage).isEmpty());
    EXPECT_FALSE(WebAddress(DefaultInfoPage).isEmpty());
}

TEST(WebAddress, TheLinkTextIsEscaped)
{
    EXPECT_EQ(WebLinkText(QUrl()), "");
    const QString link = WebLinkText(WebAddress("http://example.org/info?a=1&b=%3C2%3E"));
    EXPECT_TRUE(link.startsWith("<a href=\"http://example.org/info?a=1&amp;b=%3C2%3E\">")) << link.toStdString();
    EXPECT_FALSE(link.contains("<2>")) << link.toStdString();
}
