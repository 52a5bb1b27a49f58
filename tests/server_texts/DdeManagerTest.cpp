/*
 * Checks the name service that TDdeMgr runs over local sockets. The fixture gives two widgets the
 * captions that serve as topics and starts a manager under a name of this process. Each test opens
 * QLocalSocket conversations, writes a connect line of the form "service|topic" and reads the one
 * answer line, ACK or NACK. The cases cover which topics are accepted, what an open conversation
 * answers, over-long lines, a peer that stops reading, a second manager of the same name and the
 * error texts chosen by number.
 */
#include "ClientConnections.h"
#include "myddeman.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A service name of this test process alone, as tests run side by side.
QString ServiceName()
{
    return "DULANIP" + QString::number(QCoreApplication::applicationPid());
}

// The program's windows and its name service; each conversation is a local socket.
struct NameService : ::testing::Test
{
    // Their captions are the topics the accepted cases name; the widgets are never shown.
    QWidget mainWindow;
    QWidget dialog;
    TDdeMgr manager{ServiceName()};

    void SetUp() override
    {
        mainWindow.setWindowTitle("DULANIP");
        dialog.setWindowTitle("COM1:9600,8,None,1,XONXOFF <-> TCP/IP:1700");
        // If Start fails, SetUp stops here and prints the manager's error text, so no test runs
        // against a server that is not listening.
        ASSERT_TRUE(manager.Start()) << manager.ErrorText().toStdString();
    }

    // Sends one line and returns the answer line; empty when none came.
    static QByteArray Ask(QLocalSocket &socket, const QByteArray &line)
    {
        socket.write(line);
        // Waits up to 3000 ms for a whole line. If none comes the result is empty, which equals
        // neither "ACK\n" nor "NACK\n", so a silent manager fails the case.
        return QTest::qWaitFor([&socket] { return socket.canReadLine(); }, 3000) ? socket.readLine()
                                                                                 : QByteArray();
    }

    static bool Closed(QLocalSocket &socket)
    {
        // True once the manager has closed its end within 3000 ms.
        return QTest::qWaitFor([&socket] { return socket.state() == QLocalSocket::UnconnectedState; }, 3000);
    }

    void Open(QLocalSocket &socket)
    {
        socket.connectToServer(manager.ServerName());
        // A failed ASSERT here ends only Open, not the calling test, which then goes on with an
        // unconnected socket and fails at its next check.
        ASSERT_TRUE(QTest::qWaitFor([&socket] { return socket.state() == QLocalSocket::ConnectedState; }, 3000));
    }
};

} // namespace

TEST_F(NameService, AcceptsATopicEqualToAWindowCaptionWithoutRegardToCase)
{
    struct Case { const char *line; bool accepted; };
    // The part before '|' may be missing, empty, the service name or its lower-case form. The
    // topic after it is matched against either caption without regard to case, and a trailing
    // "\r\n" is accepted. An unknown service or an empty topic is refused.
    const Case cases[] = {
        {"%1|DULANIP\n", true},
        {"%2|dulanip\n", true},
        {"|DULANIP\n", true},
        {"DULANIP\n", true},
        {"|com1:9600,8,None,1,XONXOFF <-> tcp/ip:1700\r\n", true},
        {"%1|OXAwin\n", false},
        {"OTHER|DULANIP\n", false},
        {"%1|\n", false},
    };
    for (const Case &c : cases) {
        const QByteArray line = QString(c.line).arg(ServiceName(), ServiceName().toLower()).toUtf8();
        // Each case has a fresh socket, so a refusal that closes the connection cannot affect the
        // next case.
        QLocalSocket socket;
        Open(socket);
        EXPECT_EQ(Ask(socket, line), c.accepted ? "ACK\n" : "NACK\n") << c.line;
        // A refusal both answers NACK and closes the conversation.
        if (!c.accepted) {
            EXPECT_TRUE(Closed(socket)) << c.line;
        }
    }
}

TEST_F(NameService, AnOpenConversationFindsNoItems)
{
    QLocalSocket socket;
    Open(socket);
    const QByteArray connect = (ServiceName() + "|DULANIP\n").toUtf8();
    ASSERT_EQ(Ask(socket, connect), "ACK\n");
    // After the ACK there is no item to serve, so REQUEST gets NACK. A second connect line on the
    // same conversation also gets NACK, but the connection stays open.
    EXPECT_EQ(Ask(socket, "REQUEST Status\n"), "NACK\n");
    EXPECT_EQ(Ask(socket, connect), "NACK\n");
    EXPECT_EQ(socket.state(), QLocalSocket::ConnectedState);
}

TEST_F(NameService, AnEndlessLineEndsTheConnection)
{
    QLocalSocket socket;
    Open(socket);
    // Four times MaxLine with no line end. The manager must close the connection rather than keep
    // buffering.
    socket.write(QByteArray(4 * TDdeMgr::MaxLine, 'x'));
    EXPECT_TRUE(Closed(socket));
}

TEST_F(NameService, APeerThatNeverReadsItsAnswersIsDropped)
{
    QLocalSocket socket;
    Open(socket);
    ASSERT_EQ(Ask(socket, (ServiceName() + "|DULANIP\n").toUtf8()), "ACK\n");
    // A read buffer of 64 bytes keeps the socket from taking more, so the answers back up in the
    // manager's output.
    socket.setReadBufferSize(64);   // reads no more: the answers pile up at the manager
    // Every empty line is answered "NACK": five times the lines' bytes, far past the cap.
    const QByteArray lines(64 * 1024, '\n');
    for (int i = 0; i < 64 && socket.state() == QLocalSocket::ConnectedState; ++i) {
        socket.write(lines);
        // If bytesToWrite stays above zero for 3000 ms, the manager has stopped reading, and the
        // loop stops writing.
        if (!QTest::qWaitFor([&socket] { return socket.bytesToWrite() == 0; }, 3000))
            break;   // no longer read: the manager has let go
    }
    // A size of 0 removes the limit, so readAll can now drain whatever still arrives before the
    // close.
    socket.setReadBufferSize(0);
    QByteArray answers;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        answers += socket.readAll();
        return socket.state() == QLocalSocket::UnconnectedState;
    }, 10000));
    // Fewer bytes than four times MaxClientOutput reached the client, showing the manager dropped
    // the peer near its cap instead of sending every answer.
    EXPECT_LT(answers.size(), 4 * MaxClientOutput);
}

TEST_F(NameService, ASecondManagerOfTheSameNameCannotStart)
{
    TDdeMgr second(ServiceName());
    EXPECT_FALSE(second.Start());
    // The expected prefix is the start of the text that DdeErrorText gives for 16393 below, with
    // the code digits cut off.
    EXPECT_TRUE(second.ErrorText().startsWith("Vom DDE wurde ein Fehler zurückgegeben ($0"));
}

TEST(DdeErrorText, ChoosesTheTextByNumber)
{
    // Each number maps to its own fixed German text, which names its code in parentheses.
    EXPECT_EQ(DdeErrorText(16391), "Wegen Speichermangel bei DDE ist ein Fehler aufgetreten ($04007).");
    EXPECT_EQ(DdeErrorText(16392), "Wegen Speichermangel bei DDE ist ein Fehler aufgetreten ($04008).");
    EXPECT_EQ(DdeErrorText(16394), "DDE-Fehler - Konversation konnte nicht eingerichtet werden ($0400a)");
    EXPECT_EQ(DdeErrorText(16393), "Vom DDE wurde ein Fehler zurückgegeben ($04009)");
}
