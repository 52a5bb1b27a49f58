/*
 * Table-driven tests for splitting a reply frame into lines, for taking the hint out of a
 * credential request, and for sorting single reply lines into message, no-access, prompt or plain.
 */
#include "CommandFrames.h"
#include "StationCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(ReplyFrames, LinesOfAFrame)
{
    // Only "\r\n" splits lines, so a lone "\r" or "\n" stays inside the line. An empty frame gives
    // no lines, and a bare "\r\n" gives one empty line.
    const struct { const char *frame; QStringList lines; } cases[] = {
        {"\r\nA1: abc\r\n", {"", "A1: abc"}},
        {"def", {"def"}},
        {"", {}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\rb\nc", {"a\rb\nc"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitReplyLines(c.frame), c.lines) << c.frame;
}

TEST(ReplyFrames, CredentialHint)
{
    // The hint is the text after "<< **" up to ">>", with the trailing blank dropped. With nothing
    // after the marker it is empty, and without "**" there is no hint at all.
    EXPECT_EQ(CredentialRequestHint("x<< **Please log in >>y"), QString("Please log in"));
    EXPECT_EQ(CredentialRequestHint("<< **"), QString(""));
    EXPECT_EQ(CredentialRequestHint("<<UNDEFINED>>"), std::nullopt);
}

TEST(ReplyClassifier, LinesTable)
{
    // Per this table, a letter followed by digits or a colon before ">" is a prompt. "B>", "ABCD>"
    // and anything after ">" make the line plain.
    const struct { const char *line; ReplyKind kind; } cases[] = {
        {"<<UNDEFINED>>", ReplyKind::Message}, {"<<CHECKSUM-ERROR>>", ReplyKind::Message},
        {"x ZUGRIFF y", ReplyKind::NoAccess}, {"A1>", ReplyKind::Prompt}, {"A12>", ReplyKind::Prompt},
        {"B:>", ReplyKind::Prompt}, {"B>", ReplyKind::Plain}, {"ABCD>", ReplyKind::Plain},
        {"A1>X", ReplyKind::Plain}, {"R7222 V3.1", ReplyKind::Plain}, {"", ReplyKind::Plain},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplyClassifier::Classify(c.line), c.kind) << c.line;
}

} // namespace
