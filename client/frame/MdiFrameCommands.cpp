// What the main window's menu items and tool buttons do that is the main window's own concern:
// the desktop, terminal files, the language, the printer, help, and the child windows it creates.

#include "MdiFrame.h"

#include "ClientTexts.h"
#include "Desktop.h"
#include "Terminal.h"
#include "IniFile.h"
#include "InstanceLock.h"
#include "OXAunit.h"

#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QStatusBar>
#include <QStyle>
#include <QTcpSocket>
#include <QUrl>

// Wires the main window's menu items to the frame's own operations: loading and saving the
// desktop, opening a terminal file, switching language, printer setup and help. CreateMenus builds
// MainMenus with hooks back into the frame, then connects each item so its handler runs inside
// Guarded. Terminals created here are connected to the status bar and to the new-window and
// open-file items through ConnectChild. Most operations return without effect once m_desktop or
// m_settings is null, which is the state after the main window has closed.
void TMainForm::CreateMenus(const std::vector<WindowKindEntry> &catalog)
{
    // The desktop hook reads m_desktop on every call, so the menus get nullptr after the desktop
    // is released instead of the pointer that was held at construction.
    MainMenus::Hooks hooks;
    hooks.guarded = [this](const std::function<void()> &handler) { Guarded(handler); };
    hooks.desktop = [this] { return m_desktop.get(); };
    hooks.createWindow = [this](int kind) { CreateChild(kind); };
    m_menus = new MainMenus(this, m_mdiArea, catalog, hooks);

    const MenuItems &m = m_menus->Items();
    // The handler is copied into the slot because the slot outlives this call.
    auto onTriggered = [this](QAction *item, const std::function<void()> &handler) {
        connect(item, &QAction::triggered, this, [this, handler] { Guarded(handler); });
    };
    onTriggered(m.ServerSettings, [this] { OpenServerSettings(); });
    onTriggered(m.OberflcheLoad1, [this] { Oberflcheladen1Click(); });
    onTriggered(m.OberflcheSave1, [this] { Oberflchespeichen1Click(); });
    onTriggered(m.DruckerSetup1, [this] { DruckerSetup1Click(); });
    onTriggered(m.TerminalOpen, [this] { TerminalOpenClick(); });
    // Entry i of this array is paired with m.Languages.at(i), so both must list the four languages
    // in the same order.
    const std::array<TLanguage, 4> languages = {laGer, laEng, laIta, laPor};
    for (size_t i = 0; i < languages.size(); ++i)
        onTriggered(m.Languages.at(i), [this, language = languages.at(i)] { LanguageClick(language); });
    onTriggered(m.HelpIndex, [this] { ShowHelp(0); });
    onTriggered(m.HelpErsteSchritte, [this] { ShowHelp(1400); });
    // The context is read from the item's property when the item is triggered, not when the menu
    // is built.
    onTriggered(m.HelpHilfebenutzen, [this] { ShowHelp(Menu().HelpHilfebenutzen->property(HelpContextProperty).toInt()); });
}

void TMainForm::ApplyLanguageTexts()
{
    ApplyTextBases(ProgramLanguage());
    m_menus->ApplyTexts();
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    statusBar()->setToolTip(HintText(SharedTextId::StatusBarHint));
    LangOpenDialog(m_openDialog, SharedTextId::TerminalFileDialog);
}

void TMainForm::ApplyDialogTexts()
{
    m_hosts->ApplyTexts();
}

void TMainForm::LanguageClick(TLanguage language)
{
    // With no settings, or when SwitchLanguage fails, nothing changes. Otherwise all texts are
    // reapplied and the enabled states are recomputed from the socket's state rather than from
    // Connected.
    if (!m_settings || !SwitchLanguage(language, *m_mdiArea, *m_settings))
        return;
    ApplyLanguageTexts();
    ApplyDialogTexts();
    EnableCommands(linkConnected());
}

void TMainForm::EnableCommands(bool value)
{
    if (Closing)
        return;
    Connected = value;
    m_menus->EnableCommands(value, value && linkConnected()
                                       && m_socket->peerAddress().toString() == QLatin1String("127.0.0.1")
                                       && InstanceLock::isHeldElsewhere(LanServerName));
}

void TMainForm::ShowCaretPosition(int line, int column, int length)
{
    m_panels.at(spError)->setText(line + column <= 0 ? QString()
                                                     : QStringLiteral("%1/%2/%3").arg(line + 1).arg(column + 1).arg(length));
}

// A terminal reports its caret and asks for new terminals; other windows need nothing beyond ChildHost.
void TMainForm::ConnectChild(QMdiSubWindow *window)
{
    auto *terminal = qobject_cast<TTermForm *>(window);
    if (!terminal)
        return;
    const MenuItems &m = Menu();
    connect(terminal, &TTermForm::caretPositionChanged, this, &TMainForm::ShowCaretPosition);
    // The new-terminal request is forwarded only when NewWindow holds a non-null item for wkTerm.
    if (const auto newTerminal = m.NewWindow.find(wkTerm); newTerminal != m.NewWindow.end() && newTerminal->second)
        connect(terminal, &TTermForm::newTerminalRequested, newTerminal->second, &QAction::trigger);
    connect(terminal, &TTermForm::openTerminalRequested, m.TerminalOpen, &QAction::trigger);
    connect(terminal, &TTermForm::progressChanged, this, [this](const QString &text) { m_panels.at(spHelp)->setText(text); });
}

TTermForm *TMainForm::NewTerminal()
{
    auto *terminal = new TTermForm(*this);
    ConnectChild(terminal);
    return terminal;
}

void TMainForm::TerminalOpenClick()
{
    // Nothing opens once the desktop is gone, when the dialog is cancelled, or when no file is
    // selected. Only the first selected file is used.
    if (!m_desktop || m_openDialog->exec() != QDialog::Accepted || m_openDialog->selectedFiles().isEmpty())
        return;
    TTermForm *terminal = NewTerminal();
    // A terminal that fails to open its file is deleted before it is ever shown. One that succeeds
    // is handed to the desktop to show.
    if (!terminal->Open(m_openDialog->selectedFiles().constFirst())) {
        delete terminal;
        return;
    }
    m_desktop->ShowOpenedTerminal(terminal);
}

void TMainForm::CreateChild(int kind)
{
    if (m_desktop)
        m_desktop->CreateWindow(kind);
}

void TMainForm::Oberflchespeichen1Click()
{
    if (!m_desktop)
        return;
    DesktopConnection connection;
    connection.connected = linkConnected();
    const CurrentHost &host = m_hosts->Current();
    connection.address = host.hostAddress;
    connection.hostName = host.hostName;
    connection.port = host.port;
    connection.mode = host.mode;
    m_desktop->Save(connection);
}

void TMainForm::Oberflcheladen1Click()
{
    if (m_desktop)
        m_desktop->Load();
}

void TMainForm::DruckerSetup1Click()
{
    QPrintDialog dialog(&DefaultPrinter(), this);
    dialog.exec();
}

void TMainForm::ShowHelp(int context)
{
    ShowHelp(HelpTopic(context));
}

void TMainForm::ShowHelp(const QString &topic)
{
    const QString file = HelpFilePath(HelpFileName(ProgramLanguage()));
    if (!QFileInfo::exists(file)) {
        m_panels.at(spError)->setText(FormatText(CaptionText(SharedTextId::HelpFileNotFound), {QDir::toNativeSeparators(file)}));
        return;
    }
    QDesktopServices::openUrl(HelpUrl(file, topic));
}

void TMainForm::HelpRequested(QWidget *focus)
{
    int context = MainHelpContext;
    // Walks from the focused widget up through its parents and takes the first nonzero help
    // context. With no focus widget, or none set, MainHelpContext (10) is used.
    for (QObject *o = focus; o; o = o->parent()) {
        const int c = o->property(HelpContextProperty).toInt();
        if (c != 0) {
            context = c;
            break;
        }
    }
    // File dialogs here have no numbered controls, so context 10 always asks for its own topic.
    const HelpRequest request = ResolveHelp(context, 0);
    ShowHelp(request.topicName.isEmpty() ? QString::number(request.context) : request.topicName);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *e)
{
    // F1 is consumed for every watched object and never reaches the widget. All other events pass
    // on to the base filter.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1) {
        Guarded([this] { HelpRequested(QApplication::focusWidget()); });
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}
