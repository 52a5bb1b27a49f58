// DULANIP: the LAN server between the desktop clients and the station bus.
#include "ClientConnections.h"
#include "HandlerBoundary.h"
#include "NichtDoppelStarten.h"
#include "ProgramFolder.h"
#include "TitleFit.h"
#include "ShutdownSignals.h"
#include "ULANmain.h"
#include "myddeman.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>

namespace {
QPointer<TULANForm> mainForm;

// No failure of an event handler leaves it: it is logged and the program goes on.
class ServerApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        bool handled = false;
        CatchAtBoundary([&] { handled = QApplication::notify(receiver, event); }, [](const QString &error) {
            if (mainForm)
                mainForm->LogMessage("ERROR: " + error, true);
        });
        return handled;
    }
};
} // namespace

int main(int argc, char **argv)
{
    RaiseDescriptorLimit();
    // Painting hands work to Qt's pool, each thread of which takes a descriptor: one thread at
    // most, so what the server needs for itself stays within the reserve the clients leave it.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    ServerApplication app(argc, argv);
    if (!NichtDoppelStarten(ProgramFolder::executableName()))
        return 1;
    // From the start: the window sends its first line to the station while it is made.
    ShutdownSignals shutdown;
    FitDialogsToTheirTitles(app);
    TDdeMgr dde(ProgramFolder::executableName());
    const bool named = dde.Start();
    QApplication::setApplicationName("DULAN-IP");
    TULANForm form;
    mainForm = &form;
    if (!named)
        form.LogMessage(dde.ErrorText(), true);
    QObject::connect(&shutdown, &ShutdownSignals::Received, &form, &QWidget::close);
    form.showMinimized();
    return app.exec();
}
