#include "ServerLog.h"

#include "CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

// Command bytes as the log shows them: the bus never sees SYN and SUB, so neither does the mask.
TEST(ServerLog, ShownCommandMasksTheTextAsTheBusGetsIt)
{
    const struct { QByteArray bytes; QByteArray shown; } cases[] = {
        {"\x02log\x16in 1 91009", "\x02login"},
        {"\x02pass\x1awort 7", "\x02passwort"},
        {"\x02\x16\x16\x02LOGIN 1 2\n00F7\r", "\x02\x16\x16\x02LOGIN"},
        {"\x02" "A1: kanal## **,login u p", "\x02" "A1: kanal## **,login"},
        {"\x02" "A1: ver.", "\x02" "A1: ver."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShownCommand(c.bytes), QString::fromLatin1(c.shown)) << c.bytes.toStdString();
    const QString quoted = ShownCommand(QByteArray(5000, 'x'));
    EXPECT_EQ(quoted, QString(MaxQuoted, 'x') + QString("... (%1 more)").arg(5000 - MaxQuoted));
}

// A line built in the file's buffer holds the bytes of the text the memo gets for it.
TEST(ServerLog, ALineReadsTheSameInTheFileAndInTheMemo)
{
    const QByteArray commands[] = {
        "\x02\x16\x16\x02" "A1: VER",
        "\x02" "A1: \x8e\xcd\xd5 login 1 9\x16" "1009",    // OEM letters and a box corner
        "\x02\xd5login 1 2,x\x81login\t3",                  // a letter before the word: no word start
        "\x02pass\x1awort 77",
        QByteArray(1100, '\x02') + "login 1 5",                 // the framing alone is quoted up to the bound
        "\x02" + QByteArray(1020, 'y') + " login 1 2",          // the secret word crosses the bound
    };
    QTemporaryDir dir;
    ServerLog log;
    log.File().SetFileName(dir.filePath("S.LOG"));
    QStringList memo;
    QObject::connect(&log, &ServerLog::MemoLine, [&](const QString &line) { memo << line.section(' ', 1); });
    for (const bool memoCopy : {false, true}) {
        log.SetMemoCopy(memoCopy);
        log.SetProtokoll(true);
        for (const QByteArray &command : commands)
            LogLine(log, LogTo::File) << "TO ULAN: " << QString::fromUtf8("TCPIPSVR ä ") << qint64(-12) << " " << 345
                                      << "->" << LogLine::Command{command};
    }
    log.Flush();
    QFile file(log.File().FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2 * std::size(commands) + 1);
    ASSERT_EQ(memo.size(), qsizetype(std::size(commands)));
    for (size_t i = 0; i < std::size(commands); ++i) {
        // "hh:mm:ss ->" before, "\r" after
        const QByteArray fileOnly = lines.at(i).mid(11).chopped(1);
        const QByteArray withMemo = lines.at(i + std::size(commands)).mid(11).chopped(1);
        EXPECT_EQ(fileOnly, UnicodeToAnsi(memo.at(i))) << i;
        EXPECT_EQ(withMemo, fileOnly) << i;
        EXPECT_EQ(memo.at(i), "TO ULAN: TCPIPSVR ä -12 345->" + ShownCommand(commands[i])) << i;
    }
    EXPECT_TRUE(lines.at(0).endsWith(" -12 345->\x02\x16\x16\x02" "A1: VER\r")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith("->\x02" "A1: \xc4?? login\r")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).endsWith("->\x02?login 1 2,x\xfclogin\t3\r")) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(4).endsWith("->" + QByteArray(1024, '\x02') + "... (81 more)\r"));
    EXPECT_TRUE(lines.at(5).endsWith("->\x02" + QByteArray(1020, 'y') + " lo... (3 more)\r"));
    for (const char *secret : {"1009", "wort 77", "1 5"})
        EXPECT_FALSE(lines.join().contains(secret)) << secret;
}

// The station's text begins after ACK and its two bytes, and after SUB and its digits, however the
// bytes are cut into batches.
TEST(ServerLog, ReceivedTextIsMaskedAfterItsFramingBytes)
{
    const struct { std::vector<QByteArray> batches; QByteArray shown; } cases[] = {
        {{"\x06" "A1login 1 77001\x1a" "0BCD"}, "\x06" "A1login"},
        {{"\x06" "A1lo", "gin 1 77002\x1a" "0BCD"}, "\x06" "A1login"},
        {{"\x06" "A", "1", "passwort 77003"}, "\x06" "A1passwort"},
        {{"\x06" "A1ver.\r\nA1: login 1 5\r\n\x1a" "0000\r\nA1>"}, "\x06" "A1ver.\r\nA1: login\r\n\x1a" "0000\r\nA1>"},
        {{"\x06" "A1x\x1a" "12", "34login 1 6"}, "\x06" "A1x\x1a" "1234login"},
        {{"\x06" "A1xlogin 1 7"}, "\x06" "A1xlogin 1 7"},
    };
    for (const auto &c : cases) {
        ReceivedTextFilter filter;
        std::string shown;
        for (const QByteArray &batch : c.batches)
            filter.TakeOem(batch, shown);
        EXPECT_EQ(shown, c.shown.toStdString()) << c.batches.front().toStdString();
    }
}

// One READCOM line per received batch, with the count received and the bytes taken; its bytes
// only when the line goes to a log that is on. A password is cut in whatever batches it comes,
// also in the lines of a reply after one taken while the log was off.
TEST(ServerLog, ReadComLinesAreOnePerBatchAndShownOnlyWhileTheLogIsOn)
{
    QTemporaryDir dir;
    ServerLog log;
    log.File().SetFileName(dir.filePath("S.LOG"));
    ReadComLine readCom;
    readCom.Write(log, 21, "\x06" "A1A1: login 1 77001\r\n");
    log.SetProtokoll(true);
    readCom.Write(log, 8, "A1: pass");
    readCom.Write(log, 12, "wort 77002\r\n");
    readCom.Write(log, 14, "\x1a" "0000\r\nA1>");   // a zero byte ended what was taken
    log.Flush();
    QFile file(log.File().FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("READCOM: "), 3) << text.toStdString();
    EXPECT_TRUE(text.contains("->READCOM: 8/A1: \r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("->READCOM: 12/passwort\r\n\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("->READCOM: 14/\x1a" "0000\r\nA1>\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("7700"));
    EXPECT_FALSE(text.contains("login"));
}
