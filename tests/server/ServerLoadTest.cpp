// The server under load and against clients that misbehave: descriptor limit, connect bursts,
// clients that never read.
#include "ModalAnswers.h"
#include "ServerFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <cstring>
#include <map>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int ConnectRaw(quint16 port, bool blocking, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const timeval limit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    return fd;
}

// Connections the kernel has completed on the listening port but nobody has accepted yet.
int WaitingConnections(quint16 port)
{
    int waiting = -1;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            // local address, remote address, state, tx_queue:rx_queue
            if (f.size() < 5 || f.at(3) != "0A" || !f.at(1).endsWith(":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0')))
                continue;
            waiting = std::max(waiting, int(f.at(4).split(':').value(1).toInt(nullptr, 16)));
        }
    }
    return waiting;
}

} // namespace

TEST_F(ServerTest, ConnectionsPastTheDescriptorLimitAreRefusedAndTheOthersServed)
{
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = rlim_t(OpenDescriptors() + 100);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    start();
    Client a(form->ServerPort());
    const int cap = form->MaxClients();
    ASSERT_GT(cap, 1);
    constexpr int flood = 150;
    const int refused = flood - (cap - 1);

    // The flood comes from a process of its own, which counts the connections closed at once.
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const quint16 port = form->ServerPort();
    const pid_t child = fork();
    if (child == 0) {
        setrlimit(RLIMIT_NOFILE, &old);
        std::vector<pollfd> fds;
        for (int i = 0; i < flood; ++i)
            fds.push_back(pollfd{ConnectRaw(port, true), POLLIN, 0});
        int closed = 0;
        for (int round = 0; round < 1000 && closed < refused; ++round) {
            poll(fds.data(), fds.size(), 10);
            for (pollfd &p : fds) {
                char c;
                if (p.fd >= 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) && ::read(p.fd, &c, 1) <= 0) {
                    ++closed;
                    p.fd = -1;
                }
            }
        }
        (void)!::write(result[1], &closed, sizeof closed);
        pause();   // holds its connections until it is killed
        _exit(0);
    }
    int closed = -1;
    fcntl(result[0], F_SETFL, O_NONBLOCK);
    EXPECT_TRUE(WaitFor([&] { return ::read(result[0], &closed, sizeof closed) == sizeof closed; }, 20000));
    EXPECT_EQ(closed, refused);
    // Log lines reach the memo through the event loop.
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains(QString("REFUSED: 127.0.0.1 (%1 clients)").arg(cap)); }));
    // The server still serves the clients it holds.
    a.send("\x02VER\n");
    EXPECT_EQ(a.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (int fd : {result[0], result[1]})
        ::close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
}

// With no descriptor free, each waiting connection is taken with the spare descriptor and
// refused rather than left waiting; once descriptors are free the listener accepts again.
TEST(ClientConnections, ConnectionsFindingNoDescriptorAreRefusedAndTheListenerGoesOn)
{
    ClientConnections connections;
    ASSERT_TRUE(connections.Listen(0));
    const quint16 port = connections.ServerPort();
    QStringList refused;
    int connected = 0;
    QObject::connect(&connections, &ClientConnections::ClientConnected, [&](quint64, const QString &, int) { ++connected; });
    QObject::connect(&connections, &ClientConnections::ClientRefused,
                     [&](const QString &peer, int clients) { refused << QString("%1/%2").arg(peer).arg(clients); });
    QStringList failures;
    QObject::connect(&connections, &ClientConnections::AcceptFailed, [&](const QString &error) { failures << error; });
    std::vector<pollfd> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(pollfd{ConnectRaw(port, true), POLLIN, 0});
    // The table is full before the server accepts any of them.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = rlim_t(OpenDescriptors() + 16);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (int fd; (fd = ::dup(clients.front().fd)) >= 0;)
        filler.push_back(fd);
    int closed = 0;
    const bool allClosed = WaitFor([&] {
        poll(clients.data(), clients.size(), 0);
        for (pollfd &p : clients) {
            char c;
            if (p.fd >= 0 && (p.revents & (POLLIN | POLLHUP)) && ::read(p.fd, &c, 1) <= 0) {
                ++closed;
                ::close(p.fd);
                p.fd = -1;
            }
        }
        return closed == int(clients.size());
    });
    for (int fd : filler)
        ::close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_TRUE(allClosed) << closed;
    EXPECT_EQ(refused, QStringList(3, "127.0.0.1/0"));
    EXPECT_EQ(connected, 0);
    // Said once, not for each connection.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().startsWith(QString::fromLocal8Bit(std::strerror(EMFILE)))) << failures.front().toStdString();
    const int next = ConnectRaw(port, true);
    EXPECT_TRUE(WaitFor([&] { return connected == 1; }));
    ::close(next);
    for (const pollfd &p : clients)
        if (p.fd >= 0)
            ::close(p.fd);
}

TEST(ClientLimit, FollowsTheDescriptorLimit)
{
    EXPECT_EQ(MaxClientsFor(1024, 20), 1024 - 20 - 64);
    // A small limit keeps a smaller reserve, and still serves some.
    EXPECT_EQ(MaxClientsFor(256, 20), 256 - 20 - 32);
    EXPECT_EQ(MaxClientsFor(64, 20), 64 - 20 - 16);
    EXPECT_GT(MaxClientsFor(DescriptorLimit(), OpenDescriptors()), 0);
}

TEST_F(ServerTest, ABurstOfConnectsWaitsInTheKernelWhileTheServerIsBusy)
{
    start();
    const quint16 port = form->ServerPort();
    const int burst = std::min(300, form->MaxClients());
    // No events are handled meanwhile: the kernel alone completes the connections.
    std::vector<int> fds;
    for (int i = 0; i < burst; ++i)
        fds.push_back(ConnectRaw(port, false));
    EXPECT_TRUE(StationSim::waitUntil([&] { return WaitingConnections(port) >= burst; }))
        << WaitingConnections(port) << " of " << burst;
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains(QString("CONNECT: 127.0.0.1 / %1").arg(burst)); }));
    for (int fd : fds)
        ::close(fd);
}

TEST(ClientOutput, AClientThatNeverReadsIsDroppedAtTheCap)
{
    ClientConnections connections;
    ASSERT_TRUE(connections.Listen(0));
    std::vector<quint64> ids;
    QString overflowPeer;
    QObject::connect(&connections, &ClientConnections::ClientConnected,
                     [&](quint64 id, const QString &, int) { ids.push_back(id); });
    QObject::connect(&connections, &ClientConnections::OutputOverflow,
                     [&](const QString &peer, qint64 unsent) {
                         overflowPeer = peer;
                         EXPECT_LE(unsent, MaxClientOutput + 64 * 1024);
                     });
    const int silent = ConnectRaw(connections.ServerPort(), true);
    int small = 4096;
    setsockopt(silent, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    QTcpSocket reader;
    QByteArray read;
    QObject::connect(&reader, &QTcpSocket::readyRead, [&] { read += reader.readAll(); });
    reader.connectToHost("127.0.0.1", connections.ServerPort());
    ASSERT_TRUE(WaitFor([&] { return ids.size() == 2; }));

    const QByteArray piece(64 * 1024, 'x');
    int sent = 0;
    bool dropped = false;
    // 64 MiB at most: without the cap every byte would be held.
    for (int i = 0; i < 1024 && !dropped; ++i) {
        dropped = !connections.Send(ids.at(0), piece);
        sent += dropped ? 0 : 1;
        // The reader keeps up: it is never dropped.
        if (i < 64) {
            ASSERT_TRUE(connections.Send(ids.at(1), piece));
            ASSERT_TRUE(WaitFor([&] { return read.size() == (i + 1) * piece.size(); }));
        } else {
            QCoreApplication::processEvents();
        }
    }
    EXPECT_TRUE(dropped);
    EXPECT_EQ(overflowPeer, "127.0.0.1");
    EXPECT_TRUE(WaitFor([&] { return connections.Count() == 1; }));
    EXPECT_EQ(connections.Peer(ids.at(1)), "127.0.0.1");
    ::close(silent);
}

// Clients that send get a notifier of their own, up to a few; the others stay in the epoll set.
// Clients move between the two as they send, fall quiet, wait for output and go, and every
// request arrives whichever way it came.
TEST(ClientConnections, ClientsMoveBetweenOwnNotifiersAndTheEpollSetWithoutLosingARequest)
{
    FakeClock clock;
    setProgramClock(&clock);
    {
        ClientConnections connections;
        ASSERT_TRUE(connections.Listen(0));
        std::vector<quint64> ids;
        std::map<quint64, QByteArray> got;
        QObject::connect(&connections, &ClientConnections::ClientConnected,
                         [&](quint64 id, const QString &, int) { ids.push_back(id); });
        QObject::connect(&connections, &ClientConnections::RequestReceived,
                         [&](quint64 id, const QString &, int, const QByteArray &text) { got[id] += text + ' '; });
        QObject::connect(&connections, &ClientConnections::InputEnded,
                         [&](quint64 id) { connections.CloseWhenSent(id); });
        constexpr int own = ClientConnections::MaxOwnNotifiers;
        std::vector<int> fds;
        for (int i = 0; i < own + 4; ++i)
            fds.push_back(ConnectRaw(connections.ServerPort(), true, i == own + 3 ? 4096 : 0));
        ASSERT_TRUE(WaitFor([&] { return ids.size() == fds.size(); }));
        // Each of the clients from..to-1 sends, and all requests arrive.
        const auto sendEach = [&](size_t from, size_t to, const QByteArray &text) {
            const QByteArray request = text + "\n";
            for (size_t i = from; i < to; ++i)
                EXPECT_EQ(::write(fds.at(i), request.constData(), size_t(request.size())), request.size());
            return WaitFor([&] {
                for (size_t i = from; i < to; ++i)
                    if (!got[ids.at(i)].endsWith(text + ' '))
                        return false;
                return true;
            });
        };
        ASSERT_TRUE(sendEach(0, fds.size(), "a"));
        EXPECT_EQ(connections.OwnNotifiers(), own);
        ASSERT_TRUE(sendEach(own, fds.size(), "b"));   // none quiet yet: they stay in the set
        EXPECT_EQ(connections.OwnNotifiers(), own);
        clock.advance(ClientConnections::QuietMs);
        ASSERT_TRUE(sendEach(own, fds.size(), "c"));   // they take the places of quiet ones
        ASSERT_TRUE(sendEach(0, fds.size(), "d"));
        EXPECT_EQ(connections.OwnNotifiers(), own);
        for (size_t i = 0; i < fds.size(); ++i)
            EXPECT_EQ(got[ids.at(i)], i < size_t(own) ? "a d " : "a b c d ") << i;

        // A client with a notifier of its own goes; a new connection on its descriptor is served.
        ::close(fds.at(own + 2));
        ASSERT_TRUE(WaitFor([&] { return connections.Count() == own + 3; }));
        EXPECT_EQ(connections.OwnNotifiers(), own - 1);
        fds.at(own + 2) = ConnectRaw(connections.ServerPort(), true);
        ASSERT_TRUE(WaitFor([&] { return ids.size() == fds.size() + 1; }));
        ids.at(own + 2) = ids.back();
        ASSERT_TRUE(sendEach(own + 2, own + 3, "e"));
        ASSERT_TRUE(sendEach(own + 2, own + 3, "f"));
        EXPECT_EQ(got[ids.at(own + 2)], "e f ");

        // Output a client does not read yet is watched in the set; read, the client sends again.
        const int slow = fds.at(own + 3);
        const QByteArray piece(64 * 1024, 'r');
        qsizetype sent = 0;
        // Until the socket takes no more (the kernel holds a few MiB at most).
        for (int i = 0; i < 256 && connections.OwnNotifiers() == own; ++i) {
            ASSERT_TRUE(connections.Send(ids.at(own + 3), piece));
            sent += piece.size();
        }
        EXPECT_EQ(connections.OwnNotifiers(), own - 1);
        fcntl(slow, F_SETFL, O_NONBLOCK);
        qsizetype read = 0;
        EXPECT_TRUE(WaitFor([&] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(slow, buffer, sizeof buffer)) > 0;)
                read += n;
            return read == sent;
        }));
        fcntl(slow, F_SETFL, 0);
        ASSERT_TRUE(sendEach(0, fds.size(), "g"));
        EXPECT_TRUE(got[ids.at(own + 3)].endsWith("d g "));
        EXPECT_EQ(connections.OwnNotifiers(), own);
        for (int fd : fds)
            ::close(fd);
    }
    setProgramClock(nullptr);
}

TEST_F(ServerTest, StationOutputWithoutALineBreakKeepsTheServerResponsive)
{
    start();
    Client c(form->ServerPort());
    const int flood = 1 << 20;
    // The start-up lines name the temporary folder and the host, which may hold an 'a' too.
    const qsizetype before = form->Memo1->toPlainText().count('a');
    sim.sendRaw(QByteArray(flood, 'a'));
    // The size first: copying the whole memo on every poll would starve the server of the time
    // it needs to take the flood in.
    ASSERT_TRUE(WaitFor([&] {
        return form->Memo1->document()->characterCount() > flood
            && form->Memo1->toPlainText().count('a') == before + flood;
    }, 20000)) << form->Memo1->toPlainText().count('a') - before;
    // A mode-0 reply past the receive limit without its end marker, the rest of it after.
    sim.injectFaults({StationSim::Fault::Silence});
    c.send("\x02VER\n");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }, 20000));
    sim.sendRaw("\x06" "00" + QByteArray(flood, 'b'));
    EXPECT_EQ(c.replies(1, 20000), QByteArray("\r\n<<UNDEFINED>>\x1a"));
    // The rest of the flood is off the line before the next request. The pty's queue can look
    // empty while bytes are still on their way, so the station ends with its prompt (sent once the
    // overflow has purged the input) and the test waits for the terminal to show it.
    sim.sendRaw("\r\nA1>");
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->document()->lastBlock().text() == "A1>" && sim.lineIdle(); },
                        20000));
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(1, 20000), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    qsizetype longest = 0;
    for (QTextBlock b = form->Memo1->document()->firstBlock(); b.isValid(); b = b.next())
        longest = std::max<qsizetype>(longest, b.length() - 1);
    EXPECT_EQ(longest, MaxMemoLineLength);
}

TEST_F(ServerTest, TheMemoKeepsItsNewestCharacters)
{
    start();
    // Lines of 1,000 characters: the line cap alone would keep 20 MB of them.
    const QByteArray line = QByteArray(999, 'x') + "\r";
    sim.sendRaw(line.repeated(5000) + "Ende\r");
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->document()->lastBlock().previous().text() == "Ende"; }, 30000));
    EXPECT_LE(form->Memo1->document()->characterCount(), MaxMemoCharacters);
    EXPECT_GT(form->Memo1->document()->characterCount(), MaxMemoCharacters / 2);
    // The oldest went: the start-up lines above the station's output too.
    EXPECT_TRUE(form->Memo1->document()->firstBlock().text().startsWith("xxx"));
}

TEST_F(ServerTest, AMemoFilePastTheCapIsNotLoaded)
{
    start();
    const QString name = dir.filePath("large.txt");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(MaxMemoCharacters + 1, 'x'));
    file.close();
    const QString before = form->Memo1->toPlainText();
    ModalAnswers answers;
    EXPECT_FALSE(form->LoadMemo(name));
    EXPECT_EQ(answers.seen, QStringList{QString("%1 is too large (%2 Byte, at most %3 Byte)").arg(name).arg(MaxMemoCharacters + 1).arg(MaxMemoCharacters)});
    EXPECT_EQ(form->Memo1->toPlainText(), before);
    EXPECT_EQ(form->MemoFileName(), "Untitled");
}

// As `printf ... | nc -N` does: the request, then the writing side shut. The reply comes all the
// same, and then the server closes the connection.
TEST_F(ServerTest, AClientThatShutsItsWritingSideStillGetsItsReply)
{
    start();
    const int fd = ConnectRaw(form->ServerPort(), true);
    const QByteArray request = "\x02VER\n";
    ASSERT_EQ(::write(fd, request.constData(), size_t(request.size())), request.size());
    ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    QByteArray got;
    EXPECT_TRUE(WaitFor([&] {
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, size_t(n));
        return n == 0;
    }));
    EXPECT_EQ(got, QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("DISCONNECT: 127.0.0.1 / 0"); }));
    ::close(fd);
}

// A client that floods the server gets its turn like any other and no more: another client's
// request waits for about one of its requests, not for its whole backlog. What passes its
// bounded queue is answered at once.
TEST_F(ServerTest, AFloodingClientCannotStarveTheOthers)
{
    start();
    // Its replies come a line at a time, so its requests pile up however fast the machine is.
    sim.setLineDelay(100);
    int taken = 0;
    QObject::connect(&form->Dispatcher().Clients(), &ClientConnections::RequestReceived, [&] { ++taken; });
    const int flooder = ConnectRaw(form->ServerPort(), false);
    QByteArray flooderGot;
    const auto readFlooder = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(flooder, buffer, sizeof buffer)) > 0;)
            flooderGot.append(buffer, size_t(n));
    };
    // One request a read (requests that arrive together make one line), until its queue is full.
    const QByteArray request = "\x02" "B: ver.\r";
    for (int sent = 0; sent < 10 * RequestQueue::MaxPerConnection && !flooderGot.contains("<<QUEUE FULL>>"); ++sent) {
        ASSERT_EQ(::send(flooder, request.constData(), size_t(request.size()), MSG_NOSIGNAL), request.size());
        ASSERT_TRUE(WaitFor([&] { return taken == sent + 1; }));
        readFlooder();
    }
    ASSERT_TRUE(flooderGot.contains("\r\n<<QUEUE FULL>>\x1a"));
    Client c(form->ServerPort());
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(form->QueueCount(), 4) << i;   // a backlog to be starved by
        const size_t before = sim.frames().size();
        c.send("\x02whoami\n");
        EXPECT_EQ(c.replies(), QByteArray("\r\nA1: 1,5 [ZENTRALE]\x1a"));
        const std::vector<QByteArray> frames = sim.frames();
        size_t mine = before;
        while (mine < frames.size() && !frames.at(mine).contains("whoami"))
            ++mine;
        ASSERT_LT(mine, frames.size());
        // The flooder's request on the bus, its turn, and what came while the request travelled.
        EXPECT_LE(mine - before, 4u) << i;
    }
    EXPECT_LE(form->QueueCount(), RequestQueue::MaxPerConnection);
    ::close(flooder);
}

// A client with a small receive buffer sends a request every few milliseconds and never reads,
// answered by a station that talks much: in lines, it is dropped once its unsent replies pass the
// cap; past the receive limit in one frame, each reply is cut off and the line waits to go quiet.
// Another client is answered meanwhile, and after it a new client gets its own reply.
TEST_F(ServerTest, AClientThatNeverReadsLongRepliesLeavesTheOthersTheirs)
{
    struct Case { QByteArray request; bool dropped; };
    for (const Case &k : {Case{"\x02" "dump\r", true}, Case{"\x02" "dump\n", false}}) {
        start();
        sim.withModel([](StationModel &model) {
            model.addCommand("dump", [](StationModel &, SimStation &, const QString &) {
                QStringList lines;
                for (int i = 0; i < 1000; ++i)
                    lines << QString("%1 ").arg(i, 4, 10, QChar('0')) + QString(56, 'v');   // 60 KB
                return lines;
            });
        });
        const int silent = ConnectRaw(form->ServerPort(), false, 4096);
        int taken = 0;
        QObject::connect(&form->Dispatcher().Clients(), &ClientConnections::RequestReceived,
                         [&](quint64, const QString &, int, const QByteArray &text) { taken += text.contains("dump"); });
        Client reader(form->ServerPort());
        const QByteArray whoami = "\r\nA1: 1,5 [ZENTRALE]\x1a";
        reader.send("\x02whoami\n");
        const auto dropped = [&] { return form->Memo1->toPlainText().contains("CLIENT NOT READING: 127.0.0.1"); };
        // Dropped, or sent far more than it may have queued.
        while (!(k.dropped ? dropped() : taken > 3 * RequestQueue::MaxPerConnection) && taken < 5000) {
            (void)!::send(silent, k.request.constData(), size_t(k.request.size()), MSG_NOSIGNAL);
            ProcessEventsFor(4);
            if (reader.got.contains('\x1a')) {
                EXPECT_EQ(std::exchange(reader.got, {}), whoami) << k.request.toStdString();
                reader.send("\x02whoami\n");
            }
        }
        EXPECT_EQ(dropped(), k.dropped) << form->Memo1->toPlainText().right(2000).toStdString();
        ::close(silent);
        EXPECT_EQ(reader.replies(1, 60000), whoami) << k.request.toStdString();
        Client fresh(form->ServerPort());
        fresh.send("\x02whoami\n");
        EXPECT_EQ(fresh.replies(1, 60000), whoami) << k.request.toStdString();
        form.reset();
    }
}
