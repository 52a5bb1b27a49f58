#include "ModalAnswers.h"
#include "PrintCheck.h"
#include "SimLanServer.h"
#include "TestSupport.h"

#include <QDialog>
#include <functional>
#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A client of the stand-in: sends frames, collects what comes back.
struct LanClient
{
    QTcpSocket socket;
    QByteArray got;
    explicit LanClient(quint16 port)
    {
        // Bytes are appended only while an event loop runs, so checks read got inside WaitFor or
        // after ProcessEventsFor.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { got += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The constructor returns with the socket connected, or with a failure recorded after
        // WaitFor's bound.
        EXPECT_TRUE(WaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }));
    }
};

} // namespace

TEST(WaitFor, ReturnsWhetherTheConditionCameTrueInTime)
{
    bool set = false;
    // Nothing sets the flag within 30 ms, so WaitFor runs out its bound and returns false.
    EXPECT_FALSE(WaitFor([&] { return set; }, 30));
    // The timer can only fire while WaitFor processes events, so the second wait sees the flag
    // turn true.
    QTimer::singleShot(20, [&] { set = true; });
    EXPECT_TRUE(WaitFor([&] { return set; }));
}

TEST(LinesShowingSecret, OnlyANumberOfItsOwnCounts)
{
    // Only the READCOM and FROM CLIENT lines show 77005 on its own. In <38277005> it sits inside a
    // longer number, and in 0x77005a1 inside a hexadecimal handle.
    const QString log = "16:22:01 ->TCPIPSVR <38277005>login\r\n"
                        "16:22:01 ->HWND 0x77005a1\r\n"
                        "16:22:01 ->READCOM: 24/login 1 77005\r\n"
                        "16:22:01 ->FROM CLIENT: 77005\r\n";
    // The lines keep their CR, because the text is split at LF only.
    EXPECT_EQ(LinesShowingSecret(log, "77005"),
              QStringList({"16:22:01 ->READCOM: 24/login 1 77005\r", "16:22:01 ->FROM CLIENT: 77005\r"}));
    // A secret that appears nowhere gives an empty list.
    EXPECT_EQ(LinesShowingSecret(log, "91003"), QStringList());
}

TEST(SimLanServer, AnswersFromTheModel)
{
    SimLanServer server;
    LanClient client(server.port());
    // One-frame, control and multi-line frames.
    client.socket.write("\x02" "whoami\n" "\x03S\x1a" "\x02" "B: ver.\r\x1a" "\x02" "Kanal## **\r\n");
    // Three replies, each ending in SUB, because the control frame gets none.
    ASSERT_TRUE(WaitFor([&] { return client.got.count('\x1a') == 3; }));
    EXPECT_EQ(client.got, "\r\nA1: 1,5 [ZENTRALE]\x1a\r\nR7221 V2.40;HALLE2\r\nA1>\x1a\r\nNetz;Kessel;Pumpe;Licht\r\nA1>\x1a");
    EXPECT_EQ(server.requests, (QStringList{"whoami", "B: ver.", "Kanal## **"}));
    EXPECT_EQ(server.connections, 1);

    // Left unanswered once, then answered; or answered as the test says.
    server.silent["kanal"] = 1;
    client.got.clear();
    client.socket.write("\x02" "Kanal## **\n");
    // 50 ms is ten times the reply delay, so an answer would have arrived by now.
    ProcessEventsFor(50);
    EXPECT_TRUE(client.got.isEmpty());
    // From here on this function answers instead of the model, echoing the request before the
    // prompt.
    server.answer = [](const QString &request) { return QStringList{request, "A1>"}; };
    client.socket.write("\x02" "Kanal## **\n");
    ASSERT_TRUE(WaitFor([&] { return client.got.endsWith('\x1a'); }));
    EXPECT_EQ(client.got, "\r\nKanal## **\r\nA1>\x1a");
    EXPECT_TRUE(server.overlapped);   // the silent request was never answered
}

TEST(ModalAnswers, AnswersEachShowingOnce)
{
    ModalAnswers answers;
    // The question gets the button set here. The information box still returns Ok, as the next
    // check expects.
    answers.button = QMessageBox::No;
    EXPECT_EQ(QMessageBox::question(nullptr, "Frage", "Senden?"), QMessageBox::No);
    EXPECT_EQ(QMessageBox::information(nullptr, "Info", "Fertig"), QMessageBox::Ok);

    // A dialog shown again is answered again; one the test answers itself gets that answer.
    QDialog dialog;
    // With no answerDialog set, the dialog comes back rejected.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    int shown = 0;
    answers.answerDialog = [&](QDialog *d) { ++shown; d->accept(); };
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(shown, 2);
    // seen has one entry per showing: the message text for the boxes, the class name for the
    // dialogs.
    EXPECT_EQ(answers.seen, (QStringList{"Senden?", "Fertig", "QDialog", "QDialog", "QDialog"}));
}

TEST(ModalAnswers, ChoosesTheFileOrCancels)
{
    ModalAnswers answers;
    // With no file name set, the save dialog is cancelled and gives an empty name.
    EXPECT_TRUE(QFileDialog::getSaveFileName(nullptr, "Speichern", "/tmp").isEmpty());
    answers.fileName = "/tmp/oxa-support-test.txt";
    EXPECT_EQ(QFileDialog::getSaveFileName(nullptr, "Speichern", "/tmp"), answers.fileName);
    EXPECT_EQ(answers.seen, (QStringList{"QFileDialog", "QFileDialog"}));
}

// The print check sees a word that runs past the printable area, a placeholder and an 1899 date,
// and nothing on a clean page.
TEST(PrintFaults, SeesWhatRunsPastTheAreaAndPlaceholders)
{
    QTemporaryDir dir;
    // Prints to a PDF in the temporary folder. Returns the words read back together with the
    // printable area in points, which is what PrintFaults measures against.
    const auto print = [&](const QString &name, const std::function<void(QPainter &, int)> &draw) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        QPainter painter(&printer);
        // printer.width() is in the printer's device units, so "width - 20" starts the text 20
        // units before the right edge of the paint area.
        draw(painter, printer.width());
        painter.end();
        return std::pair{PdfWords(dir.filePath(name)), printer.pageLayout().paintRect(QPageLayout::Point)};
    };
    const auto [clean, area] = print("clean.pdf", [](QPainter &p, int) { p.drawText(10, 40, "Kanal 1 16.12.2026"); });
    // The clean line gives three words, "Kanal", "1" and the date, split at the blanks.
    ASSERT_EQ(clean.size(), 3u);
    EXPECT_EQ(PdfPageTexts(clean), QStringList{"Kanal 1 16.12.2026"});
    EXPECT_EQ(PrintFaults(clean, area), QStringList());

    const auto [wide, wideArea] = print("wide.pdf", [](QPainter &p, int width) { p.drawText(width - 20, 40, "Datum"); });
    ASSERT_EQ(wide.size(), 1u);
    // "Datum", starting 20 units from the edge, runs past the area and counts as one fault.
    EXPECT_EQ(PrintFaults(wide, wideArea).size(), 1);

    // The 1899 date and the placeholder "%s" stand on the same page.
    const auto [odd, oddArea] = print("odd.pdf", [](QPainter &p, int) { p.drawText(10, 40, "30 Dec 1899 Kanal %s"); });
    EXPECT_EQ(PrintFaults(odd, oddArea).size(), 1);   // one fault per page
}
