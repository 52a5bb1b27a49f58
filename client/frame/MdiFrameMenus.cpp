// The main window's menus, tool bar, their texts and enabled states, and the language switch.

#include "MdiFrame.h"

#include "ClientTexts.h"
#include "Desktop.h"
#include "Terminal.h"
#include "ImageList.h"
#include "IniFile.h"
#include "HostEntries.h"
#include "InstanceLock.h"
#include "OXAunit.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QStyle>
#include <QTcpSocket>
#include <QToolBar>
#include <QUrl>
#include <map>

// Builds and maintains the main window's menu bar and tool bar, keeping their texts and enabled
// states in step with the language, the connection and the active child window. AddItem creates
// items with empty texts and wires a non-null handler through Guarded. CreateMenus and
// CreateToolBar lay the items out, with the catalog deciding which window-kind items and buttons
// exist, and ApplyLanguageTexts later gives each one its caption, icon, help context and starting
// enabled state. EnableCommands follows the connection. UpdateMenuItems and MergeChildMenus run
// whenever the active sub-window changes, the latter putting the active terminal's File and Edit
// menus in place of the terminal menu. The window menu is refilled with the open windows each time
// it is shown.
QAction *TMainForm::AddItem(QMenu *menu, void (TMainForm::*handler)())
{
    QAction *item = menu->addAction(QString());
    if (handler)
        connect(item, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    return item;
}

void TMainForm::CreateMenus(const std::vector<WindowKindEntry> &catalog)
{
    QMenuBar *bar = menuBar();
    // m refers to m_menu itself, so each assignment below fills the frame's own item table.
    MenuItems &m = m_menu;

    QMenu *programm = bar->addMenu(QString());
    m.Programm1 = programm->menuAction();
    m.ServerSettings = AddItem(programm, &TMainForm::OpenServerSettings);
    m.OberflcheLoad1 = AddItem(programm, &TMainForm::Oberflcheladen1Click);
    m.OberflcheSave1 = AddItem(programm, &TMainForm::Oberflchespeichen1Click);
    programm->addSeparator();
    m.Hosts = AddItem(programm, nullptr);   // the host items get their handlers in HostSelection
    m.HostsMenu = new QMenu(this);
    m.Disconnect = AddItem(programm, nullptr);
    m.HostList = AddItem(programm, nullptr);
    programm->addSeparator();
    QMenu *sprache = programm->addMenu(QString());
    m.Sprache1 = sprache->menuAction();
    // Entry i is paired with m.Languages.at(i), so the order here fixes which item switches to
    // which language.
    const std::array<TLanguage, 4> languages = {laGer, laEng, laIta, laPor};
    for (size_t i = 0; i < languages.size(); ++i) {
        m.Languages.at(i) = sprache->addAction(QString());
        connect(m.Languages.at(i), &QAction::triggered, this,
                [this, language = languages.at(i)] { Guarded([this, language] { LanguageClick(language); }); });
    }
    m.DruckerSetup1 = AddItem(programm, &TMainForm::DruckerSetup1Click);
    programm->addSeparator();
    m.Beenden1 = AddItem(programm, nullptr);
    // Quitting goes through close, so the frame's closeEvent runs as for any other close.
    connect(m.Beenden1, &QAction::triggered, this, &QWidget::close);

    // The window items, in the catalog's order; they get their creators in ConnectWindowCreators.
    QMenu *terminal = bar->addMenu(QString());
    m.Terminal1 = terminal->menuAction();
    QMenu *konfig = bar->addMenu(QString());
    m.Konfigurieren = konfig->menuAction();
    QMenu *anzeige = bar->addMenu(QString());
    m.Anzeige = anzeige->menuAction();
    for (const WindowKindEntry &row : catalog) {
        // A row whose menu is none of these three still gets null entries in both maps. Later
        // lookups with at on its kind therefore find a key instead of failing.
        QMenu *menu = row.menu == WindowMenu::Terminal ? terminal
            : row.menu == WindowMenu::Configure        ? konfig
            : row.menu == WindowMenu::Display          ? anzeige
                                                       : nullptr;
        m.NewWindow[row.kind] = nullptr;
        m.NewWindowButton[row.kind] = nullptr;   // the tool bar fills in those with a place
        if (!menu)
            continue;
        // The separator goes above the row's item, only in the menu that row belongs to.
        if (row.separatorBefore)
            menu->addSeparator();
        m.NewWindow[row.kind] = AddItem(menu, nullptr);
    }
    // The open-file item is added after all catalog items, so it always ends the terminal menu.
    m.TerminalOpen = AddItem(terminal, &TMainForm::TerminalOpenClick);

    QMenu *window = bar->addMenu(QString());
    m.Window1 = window->menuAction();
    m.WindowCascadeItem = AddItem(window, nullptr);
    connect(m.WindowCascadeItem, &QAction::triggered, m_mdiArea, &QMdiArea::cascadeSubWindows);
    m.WindowArrangeItem = AddItem(window, &TMainForm::WindowArrangeItemClick);
    m.WindowMinimizeItem = AddItem(window, &TMainForm::WindowMinimizeItemClick);
    m.WindowAlleSchliessen = AddItem(window, &TMainForm::WindowAlleSchliessenClick);
    // Refreshed every time the menu opens, so the enabled states and the window list match the
    // windows present at that moment.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        UpdateMenuItems();
        WindowListUpdate(window);
    });

    QMenu *help = bar->addMenu(QString());
    m.Help1 = help->menuAction();
    m.HelpIndex = AddItem(help, nullptr);
    connect(m.HelpIndex, &QAction::triggered, this, [this] { ShowHelp(0); });
    m.HelpErsteSchritte = AddItem(help, nullptr);
    connect(m.HelpErsteSchritte, &QAction::triggered, this, [this] { ShowHelp(1400); });
    m.HelpHilfebenutzen = AddItem(help, nullptr);
    // The help context is read from the item's property at trigger time, not when the menu is
    // built.
    connect(m.HelpHilfebenutzen, &QAction::triggered, this, [this] { ShowHelp(m_menu.HelpHilfebenutzen->property(HelpContextProperty).toInt()); });
    help->addSeparator();
    m.HelpInfo = AddItem(help, nullptr);

    // Qt also emits this with a null window when none is active, so the items and the merged menus
    // are reset then too.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        UpdateMenuItems();
        MergeChildMenus();
    });
}

void TMainForm::CreateToolBar(const std::vector<WindowKindEntry> &catalog)
{
    QToolBar *bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    MenuItems &m = m_menu;
    auto button = [&] {
        QAction *action = new QAction(this);
        bar->addAction(action);
        return action;
    };
    // The window buttons by their place, with the terminal-file button in its own.
    constexpr int TerminalFilePlace = 2;
    // The map keeps places sorted, so buttons appear in ascending place order whatever the catalog
    // order. A later row with the same place replaces an earlier one, and place 2 always goes to
    // the terminal-file button. For example, rows at places 3 and 1 give the button for place 1,
    // then the file button, then place 3.
    std::map<int, int> kindAt;
    for (const WindowKindEntry &row : catalog)
        if (row.toolButton > 0)
            kindAt[row.toolButton] = row.kind;
    kindAt[TerminalFilePlace] = -1;
    for (const auto &[place, kind] : kindAt) {
        if (kind >= 0) {
            // at only finds kinds already in NewWindowButton, so CreateMenus must run first to put
            // every catalog kind into the map.
            m.NewWindowButton.at(kind) = button();
            continue;
        }
        m.ToolButton2 = button();
        connect(m.ToolButton2, &QAction::triggered, m.TerminalOpen, &QAction::trigger);
    }
    bar->addSeparator();
    // The terminal commands act on the active terminal window only.
    auto terminalButton = [&](const std::function<void(TTermForm *)> &command) {
        QAction *action = button();
        // The active terminal is looked up when the button is clicked; with none active, the click
        // does nothing.
        connect(action, &QAction::triggered, this, [this, command] {
            if (TTermForm *terminal = ActiveTerminal())
                Guarded([&] { command(terminal); });
        });
        return action;
    };
    m.ToolButton6 = terminalButton([](TTermForm *t) { t->Save1Click(); });
    m.ToolButton7 = terminalButton([](TTermForm *t) { t->Memo1->selectAll(); });
    m.ToolButton8 = terminalButton([](TTermForm *t) { t->Memo1->cut(); });
    m.ToolButton9 = terminalButton([](TTermForm *t) { t->Memo1->copy(); });
    m.ToolButton10 = terminalButton([](TTermForm *t) { t->Memo1->paste(); });
    bar->addSeparator();
    m.ToolButton12 = button();
    // Toggles the global screen cursor between the what's-this cursor and the arrow.
    connect(m.ToolButton12, &QAction::triggered, this, [] {
        SetScreenCursor(ScreenCursor() == Qt::WhatsThisCursor ? Qt::ArrowCursor : Qt::WhatsThisCursor);
    });
    m.ToolButton13 = button();
    connect(m.ToolButton13, &QAction::triggered, this, &QWidget::close);
    bar->addSeparator();
    m.FontSize = new QComboBox(bar);
    bar->addWidget(m.FontSize);
    connect(m.FontSize, &QComboBox::currentTextChanged, this, [](const QString &shown) { FontSizeChanged(shown); });
}

void TMainForm::ApplyLanguageTexts()
{
    ApplyTextBases(ProgramLanguage());
    const MenuItems &m = m_menu;
    struct ItemText { QAction *item; int text; int image; int helpContext; bool enabled; };
    // Each row gives an item its text id, image index (-1 for none), help context and starting
    // enabled state. The items that start disabled here are enabled afterwards by EnableCommands.
    const ItemText items[] = {
        {m.Programm1, 1, -1, 100, true},       {m.ServerSettings, 2, 46, 130, false},
        {m.OberflcheLoad1, 3, 7, 110, false},  {m.OberflcheSave1, 4, 8, 110, false},
        {m.DruckerSetup1, 5, 15, 140, true},   {m.Beenden1, 6, 5, 150, true},
        {m.Terminal1, 7, -1, 200, true},       {m.TerminalOpen, 9, 7, 220, false},
        {m.Konfigurieren, 30, -1, 500, true},  {m.Anzeige, 45, -1, 700, true},
        {m.Window1, 55, -1, 800, true},        {m.WindowCascadeItem, 56, 27, 810, true},
        {m.WindowArrangeItem, 57, -1, 820, true}, {m.WindowMinimizeItem, 58, -1, 830, true},
        {m.WindowAlleSchliessen, 59, 5, 840, true}, {m.Help1, 65, -1, 900, true},
        {m.HelpIndex, 66, 19, 910, true},      {m.HelpErsteSchritte, 67, 43, 920, true},
        {m.HelpHilfebenutzen, 68, -1, 930, true}, {m.HelpInfo, 70, 42, 950, true},
        {m.Sprache1, 80, 22, 120, true},
        {m.Languages.at(0), 81, -1, 120, true}, {m.Languages.at(1), 82, -1, 120, true},
        {m.Languages.at(2), 83, -1, 120, true}, {m.Languages.at(3), 84, -1, 120, true},
    };
    for (const ItemText &t : items)
        LangMenuItem(t.item, t.enabled, ImageListIcon(t.image), t.text, t.helpContext);

    struct ButtonText { QAction *button; int text; int image; bool enabled; };
    std::vector<ButtonText> buttons = {
        {m.ToolButton2, 9, 7, false},   {m.ToolButton6, 11, 8, false}, {m.ToolButton7, 23, 35, false},
        {m.ToolButton8, 17, 0, false},  {m.ToolButton9, 18, 1, false}, {m.ToolButton10, 19, 2, false},
        {m.ToolButton12, 69, 11, false}, {m.ToolButton13, 6, 5, true},
    };
    // The window items and buttons take the texts of their catalog rows.
    static const std::vector<WindowKindEntry> NoRows;
    // Once the desktop is released, the empty list is used and the window items keep the texts
    // they already have.
    for (const WindowKindEntry &row : m_desktop ? m_desktop->Rows() : NoRows) {
        // at requires each desktop row's kind to be in the maps that CreateMenus filled from the
        // catalog.
        if (QAction *item = m.NewWindow.at(row.kind))
            LangMenuItem(item, false, ImageListIcon(row.image), row.text, row.helpContext);
        if (QAction *button = m.NewWindowButton.at(row.kind))
            buttons.push_back({button, row.text, row.image, false});
    }
    for (const ButtonText &b : buttons) {
        LangToolButton(b.button, b.text, ImageListIcon(b.image), false, b.enabled);
        if (b.button->icon().isNull())
            b.button->setText(CaptionText(b.text));   // a button without a picture shows its caption
    }
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    ApplyFontSizeTexts(m.FontSize);
    statusBar()->setToolTip(HintText(SharedTextId::StatusBarHint));
    LangOpenDialog(m_openDialog, SharedTextId::TerminalFileDialog);
}

void TMainForm::ApplyDialogTexts()
{
    m_hosts->ApplyTexts();
}

void TMainForm::LanguageClick(TLanguage language)
{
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
    const MenuItems &m = m_menu;
    // The window items of kinds without a factory are never enabled.
    for (QAction *item : m_creatorItems)
        item->setEnabled(value);
    for (QAction *item : {m.ToolButton2, m.TerminalOpen, m.Disconnect})
        item->setEnabled(value);
    // Desktop load and save stay enabled whether or not the link is up.
    m.OberflcheLoad1->setEnabled(true);
    m.OberflcheSave1->setEnabled(true);
    m.ServerSettings->setEnabled(value && linkConnected()
                                 && m_socket->peerAddress().toString() == QLatin1String("127.0.0.1")
                                 && InstanceLock::isHeldElsewhere(LanServerName));
}

void TMainForm::UpdateMenuItems()
{
    // currentSubWindow is null when there is no child or none is active. Then the terminal and
    // help-mode buttons are disabled and the language menu is enabled.
    const QMdiSubWindow *active = m_mdiArea->currentSubWindow();
    const DesktopWindow *window = dynamic_cast<const DesktopWindow *>(active);
    const bool termActive = window && window->Kind() == wkTerm;
    // A window kind with no desktop row, or no desktop at all, counts as not being in help mode.
    const WindowKindEntry *row = window && m_desktop ? m_desktop->Row(window->Kind()) : nullptr;
    const bool helpMode = row && row->helpMode;
    const MenuItems &m = m_menu;
    // The language can be switched only while no child window is active.
    m.Sprache1->setEnabled(!active);
    for (QAction *item : {m.ToolButton6, m.ToolButton7, m.ToolButton8, m.ToolButton9, m.ToolButton10})
        item->setEnabled(termActive);
    m.ToolButton12->setEnabled(helpMode);
    // The window commands are enabled as long as any sub-window exists, even one that is minimised
    // or hidden.
    const bool children = !m_mdiArea->subWindowList().isEmpty();
    for (QAction *item : {m.WindowCascadeItem, m.WindowArrangeItem, m.WindowMinimizeItem, m.WindowAlleSchliessen})
        item->setEnabled(children);
}

void TMainForm::MergeChildMenus()
{
    // The active terminal's menus take the place of the terminal menu; the frame's own menus stay.
    QMenuBar *bar = menuBar();
    const MenuItems &m = m_menu;
    const TTermForm *terminal = ActiveTerminal();
    const QList<QAction *> own = {m.Programm1, m.Terminal1, m.Konfigurieren, m.Anzeige, m.Window1, m.Help1};
    // Only the terminal's File and Edit menus are merged into the bar.
    const QList<QAction *> merged =
        terminal ? QList<QAction *>{terminal->File1->menuAction(), terminal->Edit1->menuAction()} : QList<QAction *>{};
    // Every action that belongs neither to the frame nor to the active terminal is removed, which
    // also drops the menus of a terminal that was active before.
    for (QAction *item : bar->actions())
        if (!own.contains(item) && !merged.contains(item))
            bar->removeAction(item);
    // The merged menus are inserted once, before the terminal menu. If they are already on the
    // bar, it is left as it is.
    if (!merged.isEmpty() && !bar->actions().contains(merged.constFirst()))
        bar->insertActions(m.Terminal1, merged);
    // The frame's terminal menu is hidden exactly while a terminal's menus stand in its place.
    m.Terminal1->setVisible(merged.isEmpty());
}

void TMainForm::ShowCaretPosition(int line, int column, int length)
{
    m_panels.at(spError)->setText(line + column <= 0 ? QString()
                                                     : QStringLiteral("%1/%2/%3").arg(line + 1).arg(column + 1).arg(length));
}

// A terminal reports its caret and asks for new terminals; other windows need nothing beyond ChildHost.
void TMainForm::ConnectChild(QMdiSubWindow *window)
{
    // Any sub-window that is not a TTermForm gets no connections.
    auto *terminal = qobject_cast<TTermForm *>(window);
    if (!terminal)
        return;
    connect(terminal, &TTermForm::caretPositionChanged, this, &TMainForm::ShowCaretPosition);
    // The new-terminal request is forwarded only when NewWindow holds a non-null item for wkTerm.
    if (const auto newTerminal = m_menu.NewWindow.find(wkTerm); newTerminal != m_menu.NewWindow.end() && newTerminal->second)
        connect(terminal, &TTermForm::newTerminalRequested, newTerminal->second, &QAction::trigger);
    connect(terminal, &TTermForm::openTerminalRequested, m_menu.TerminalOpen, &QAction::trigger);
    connect(terminal, &TTermForm::progressChanged, this, [this](const QString &text) { m_panels.at(spHelp)->setText(text); });
}

TTermForm *TMainForm::NewTerminal()
{
    auto *terminal = new TTermForm(*this);
    ConnectChild(terminal);
    return terminal;
}

TTermForm *TMainForm::ActiveTerminal() const
{
    // Null when no window is active or the active one is not a terminal; the tool buttons and the
    // menu merge rely on that.
    return qobject_cast<TTermForm *>(m_mdiArea->currentSubWindow());
}

void TMainForm::TerminalOpenClick()
{
    // Nothing opens once the desktop is gone, on cancel, or with no selection. Only the first
    // selected file is used.
    if (!m_desktop || m_openDialog->exec() != QDialog::Accepted || m_openDialog->selectedFiles().isEmpty())
        return;
    TTermForm *terminal = NewTerminal();
    if (!terminal->Open(m_openDialog->selectedFiles().constFirst())) {
        // A terminal that fails to open is deleted before it is shown. One that succeeds goes to
        // the desktop to be shown.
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
    // The save records whether the link is up, plus the current host's address, name, port and
    // mode at the moment of the click.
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
    // The dialog edits the shared default printer in place, and its result is not used.
    QPrintDialog dialog(&DefaultPrinter(), this);
    dialog.exec();
}

void TMainForm::WindowArrangeItemClick()
{
    // Minimised windows in a row along the bottom of the area.
    int x = 0;
    // Only minimised windows move. Widths of 160 and 200 put them at x 0 and 160, each with its
    // bottom on the viewport's bottom edge.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(x, m_mdiArea->viewport()->height() - window->height());
        x += window->width();
    }
}

void TMainForm::WindowMinimizeItemClick()
{
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList();
    // Iterates a copy taken before the loop, so windows changing state do not disturb the
    // iteration.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->showMinimized();
}

void TMainForm::WindowAlleSchliessenClick()
{
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList();
    // Iterates a copy, so windows that are removed as they close do not disturb the loop.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
}

// The open windows below the window commands, numbered, the active one checked.
void TMainForm::WindowListUpdate(QMenu *menu)
{
    const QList<QAction *> items = menu->actions();
    // Removes and deletes every action after the close-all item, which is the list from the
    // previous opening. items is a copy, so the removals do not shift its indices.
    for (qsizetype i = items.indexOf(m_menu.WindowAlleSchliessen) + 1; i < items.size(); ++i) {
        menu->removeAction(items.at(i));
        delete items.at(i);
    }
    int number = 0;
    for (QMdiSubWindow *child : m_mdiArea->subWindowList()) {
        // Hidden windows get no entry and no number.
        if (child->isHidden())
            continue;
        // The separator comes only before the first listed window, so with no visible windows none
        // is added.
        if (number++ == 0)
            menu->addSeparator();
        QString caption = child->windowTitle();
        // Ampersands are doubled so that they show literally instead of marking a mnemonic.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The third window titled A&B shows as "&3 A&&B", with 3 as its mnemonic. From the tenth
        // window on, the plain caption is used.
        QAction *item = menu->addAction(number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(caption) : caption);
        item->setCheckable(true);
        item->setChecked(child == m_mdiArea->currentSubWindow());
        // The QPointer becomes null if the window is deleted before the item fires, and the click
        // is then ignored.
        connect(item, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(child)] {
            if (!target)
                return;
            // A minimised window is restored before it is activated.
            if (target->isMinimized())
                target->showNormal();
            m_mdiArea->setActiveSubWindow(target);
        });
    }
}

void TMainForm::ShowHelp(int context)
{
    ShowHelp(HelpTopic(context));
}

void TMainForm::ShowHelp(const QString &topic)
{
    const QString file = HelpFilePath(HelpFileName(ProgramLanguage()));
    // When the help file for the current language is missing, the error panel shows its path with
    // native separators and nothing is opened.
    if (!QFileInfo::exists(file)) {
        m_panels.at(spError)->setText(FormatText(CaptionText(SharedTextId::HelpFileNotFound), {QDir::toNativeSeparators(file)}));
        return;
    }
    QDesktopServices::openUrl(HelpUrl(file, topic));
}

void TMainForm::HelpRequested(QWidget *focus)
{
    int context = MainHelpContext;
    // Takes the first nonzero help context from the focused widget or its parents. Otherwise
    // MainHelpContext (10) is used.
    for (QObject *o = focus; o; o = o->parent()) {
        const int c = o->property(HelpContextProperty).toInt();
        if (c != 0) {
            context = c;
            break;
        }
    }
    // File dialogs here have no numbered controls, so context 10 always asks for its own topic.
    const HelpRequest request = ResolveHelp(context, 0);
    // A named topic is used when there is one; otherwise the resolved context number is passed as
    // text.
    ShowHelp(request.topicName.isEmpty() ? QString::number(request.context) : request.topicName);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *e)
{
    // F1 is consumed here for every watched object. All other events go on to the base filter.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1) {
        Guarded([this] { HelpRequested(QApplication::focusWidget()); });
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}
