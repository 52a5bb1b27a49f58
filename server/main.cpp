// DULANIP: the LAN server between the desktop clients and the station bus.
#include "NichtDoppelStarten.h"
#include "ProgramFolder.h"
#include "ULANmain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!NichtDoppelStarten(ProgramFolder::executableName()))
        return 1;
    QApplication::setApplicationName("DULAN-IP");
    TULANForm form;
    form.showMinimized();
    return app.exec();
}
