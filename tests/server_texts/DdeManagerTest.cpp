#include "myddeman.h"

#include <QLocalSocket>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The program's windows and its name service; each conversation is a local socket.
struct NameService : ::testing::Test
{
    QWidget mainWindow;
    QWidget dialog;
    TDdeMgr manager{"DULANIPTEST"};

    void SetUp() override
    {
        mainWindow.setWindowTitle("DULANIP");
        dialog.setWindowTitle("COM1:9600,8,None,1,XONXOFF <-> TCP/IP:1700");
        ASSERT_TRUE(manager.Start()) << manager.ErrorText().toStdString();
    }

    // Sends one line and returns the answer line; empty when none came.
    static QByteArray Ask(QLocalSocket &socket, const QByteArray &line)
    {
        socket.write(line);
        return QTest::qWaitFor([&socket] { return socket.canReadLine(); }, 3000) ? socket.readLine()
                                                                                 : QByteArray();
    }

    static bool Closed(QLocalSocket &socket)
    {
        return QTest::qWaitFor([&socket] { return socket.state() == QLocalSocket::UnconnectedState; }, 3000);
    }

    void Open(QLocalSocket &socket)
    {
        socket.connectToServer(manager.ServerName());
        ASSERT_TRUE(QTest::qWaitFor([&socket] { return socket.state() == QLocalSocket::ConnectedState; }, 3000));
    }
};

} // namespace

TEST_F(NameService, AcceptsATopicEqualToAWindowCaptionWithoutRegardToCase)
{
    struct Case { const char *line; bool accepted; };
    const Case cases[] = {
        {"DULANIPTEST|DULANIP\n", true},
        {"dulaniptest|dulanip\n", true},
        {"|DULANIP\n", true},
        {"DULANIP\n", true},
        {"|com1:9600,8,None,1,XONXOFF <-> tcp/ip:1700\r\n", true},
        {"DULANIPTEST|OXAwin\n", false},
        {"OTHER|DULANIP\n", false},
        {"DULANIPTEST|\n", false},
    };
    for (const Case &c : cases) {
        QLocalSocket socket;
        Open(socket);
        EXPECT_EQ(Ask(socket, c.line), c.accepted ? "ACK\n" : "NACK\n") << c.line;
        if (!c.accepted) {
            EXPECT_TRUE(Closed(socket)) << c.line;
        }
    }
}

TEST_F(NameService, AnOpenConversationFindsNoItems)
{
    QLocalSocket socket;
    Open(socket);
    ASSERT_EQ(Ask(socket, "DULANIPTEST|DULANIP\n"), "ACK\n");
    EXPECT_EQ(Ask(socket, "REQUEST Status\n"), "NACK\n");
    EXPECT_EQ(Ask(socket, "DULANIPTEST|DULANIP\n"), "NACK\n");
    EXPECT_EQ(socket.state(), QLocalSocket::ConnectedState);
}

TEST_F(NameService, AnEndlessLineEndsTheConnection)
{
    QLocalSocket socket;
    Open(socket);
    socket.write(QByteArray(4 * TDdeMgr::MaxLine, 'x'));
    EXPECT_TRUE(Closed(socket));
}

TEST_F(NameService, ASecondManagerOfTheSameNameCannotStart)
{
    TDdeMgr second("DULANIPTEST");
    EXPECT_FALSE(second.Start());
    EXPECT_TRUE(second.ErrorText().startsWith("Vom DDE wurde ein Fehler zurückgegeben ($0"));
}

TEST(DdeErrorText, ChoosesTheTextByNumber)
{
    EXPECT_EQ(DdeErrorText(16391), "Wegen Speichermangel bei DDE ist ein Fehler aufgetreten ($04007).");
    EXPECT_EQ(DdeErrorText(16392), "Wegen Speichermangel bei DDE ist ein Fehler aufgetreten ($04008).");
    EXPECT_EQ(DdeErrorText(16394), "DDE-Fehler - Konversation konnte nicht eingerichtet werden ($0400a)");
    EXPECT_EQ(DdeErrorText(16393), "Vom DDE wurde ein Fehler zurückgegeben ($04009)");
}
