/*
 * Builds the main window's menu bar and tool bar once from the window catalog and keeps every item
 * in one MainMenuItems record, which the main window and HostSelection reach through Items().
 * Construction creates the items without texts. ConnectWindowCreators later wires the catalog's
 * window items to the desktop's factories, and ApplyTexts gives each item its caption, icon and
 * help context. EnableCommands follows the connection, while UpdateMenuItems and MergeChildMenus
 * follow the active child window. Handlers attached through AddItem and the creator wiring run
 * inside the guarded hook, so their errors reach the status bar.
 */
#include "MainMenus.h"

#include "ClientTexts.h"
#include "Desktop.h"
#include "ImageList.h"
#include "Terminal.h"

#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolBar>

MainMenus::MainMenus(QMainWindow *mainWindow, QMdiArea *area, const std::vector<WindowKindEntry> &catalog, Hooks hooks)
    : QObject(mainWindow), m_window(mainWindow), m_area(area), m_hooks(std::move(hooks))
{
    CreateMenus(catalog);
    // CreateToolBar must come after CreateMenus. It looks up NewWindowButton entries with at(),
    // which throws for a kind that CreateMenus did not enter. It also forwards the terminal-file
    // button to TerminalOpen, which must already exist.
    CreateToolBar(catalog);
    // Runs on every change of the active sub-window, including the change to none when the last
    // one closes. The enabled states and the merged terminal menus both follow the new active
    // window.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] {
        UpdateMenuItems();
        MergeChildMenus();
    });
}

QAction *MainMenus::AddItem(QMenu *menu, void (MainMenus::*handler)())
{
    // Items start with an empty text; ApplyTexts fills it in. Without a handler the item is
    // returned unconnected, for the caller to wire.
    QAction *item = menu->addAction(QString());
    if (handler)
        connect(item, &QAction::triggered, this, [this, handler] { m_hooks.guarded([this, handler] { (this->*handler)(); }); });
    return item;
}

void MainMenus::CreateMenus(const std::vector<WindowKindEntry> &catalog)
{
    QMenuBar *bar = m_window->menuBar();
    MainMenuItems &m = m_items;

    // The main window and HostSelection give the program menu's items their handlers.
    QMenu *programm = bar->addMenu(QString());
    m.Programm1 = programm->menuAction();
    m.ServerSettings = AddItem(programm);
    m.OberflcheLoad1 = AddItem(programm);
    m.OberflcheSave1 = AddItem(programm);
    programm->addSeparator();
    m.Hosts = AddItem(programm);
    // HostsMenu is only created here, owned by the main window; this method does not add it to any
    // menu.
    m.HostsMenu = new QMenu(m_window);
    m.Disconnect = AddItem(programm);
    m.HostList = AddItem(programm);
    programm->addSeparator();
    QMenu *sprache = programm->addMenu(QString());
    m.Sprache1 = sprache->menuAction();
    // Each array slot is taken by reference so that the four created actions land in Languages.
    // They get no handler here.
    for (QAction *&language : m.Languages)
        language = sprache->addAction(QString());
    m.DruckerSetup1 = AddItem(programm);
    programm->addSeparator();
    m.Beenden1 = AddItem(programm);
    // Quitting closes the main window, so its closeEvent teardown runs as for any other close.
    connect(m.Beenden1, &QAction::triggered, m_window, &QWidget::close);

    // The window items, in the catalog's order; they get their creators in ConnectWindowCreators.
    QMenu *terminal = bar->addMenu(QString());
    m.Terminal1 = terminal->menuAction();
    QMenu *konfig = bar->addMenu(QString());
    m.Konfigurieren = konfig->menuAction();
    QMenu *anzeige = bar->addMenu(QString());
    m.Anzeige = anzeige->menuAction();
    for (const WindowKindEntry &row : catalog) {
        QMenu *menu = row.menu == WindowMenu::Terminal ? terminal
            : row.menu == WindowMenu::Configure        ? konfig
            : row.menu == WindowMenu::Display          ? anzeige
                                                       : nullptr;
        // Every catalog row gets both map entries, nullptr by default. This lets the at() lookups
        // in CreateToolBar, ConnectWindowCreators and ApplyTexts find any catalog kind. A row
        // whose menu is none of the three keeps nullptr.
        m.NewWindow[row.kind] = nullptr;
        m.NewWindowButton[row.kind] = nullptr;   // the tool bar fills in those with a place
        if (!menu)
            continue;
        if (row.separatorBefore)
            menu->addSeparator();
        m.NewWindow[row.kind] = AddItem(menu);
    }
    // TerminalOpen comes after the catalog's terminal rows, so it is the last item of the terminal
    // menu.
    m.TerminalOpen = AddItem(terminal);

    QMenu *window = bar->addMenu(QString());
    m.Window1 = window->menuAction();
    m.WindowCascadeItem = AddItem(window);
    // Cascading goes straight to the area's slot, without the guarded hook.
    connect(m.WindowCascadeItem, &QAction::triggered, m_area, &QMdiArea::cascadeSubWindows);
    m.WindowArrangeItem = AddItem(window, &MainMenus::WindowArrangeItemClick);
    m.WindowMinimizeItem = AddItem(window, &MainMenus::WindowMinimizeItemClick);
    m.WindowAlleSchliessen = AddItem(window, &MainMenus::WindowAlleSchliessenClick);
    // Each time the window menu opens, the enabled states are refreshed and the numbered list of
    // open windows is rebuilt.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        UpdateMenuItems();
        WindowListUpdate(window);
    });

    QMenu *help = bar->addMenu(QString());
    m.Help1 = help->menuAction();
    m.HelpIndex = AddItem(help);
    m.HelpErsteSchritte = AddItem(help);
    m.HelpHilfebenutzen = AddItem(help);
    help->addSeparator();
    m.HelpInfo = AddItem(help);
}

void MainMenus::CreateToolBar(const std::vector<WindowKindEntry> &catalog)
{
    QToolBar *bar = m_window->addToolBar(QStringLiteral("ToolBar1"));
    // QMainWindow::saveState and restoreState tell tool bars apart by this object name.
    bar->setObjectName(QStringLiteral("ToolBar1"));
    MainMenuItems &m = m_items;
    // Each button is a QAction owned by the main window and appended to the bar in call order.
    auto button = [&] {
        QAction *action = new QAction(m_window);
        bar->addAction(action);
        return action;
    };
    // The window buttons by their place, with the terminal-file button in its own.
    constexpr int TerminalFilePlace = 2;
    // std::map iterates its places in ascending order, which fixes the left-to-right order of the
    // buttons. For example, rows at places 3 and 1 plus the terminal-file button give the order 1,
    // 2, 3. Only rows with a place above 0 get a button.
    std::map<int, int> kindAt;
    for (const WindowKindEntry &row : catalog)
        if (row.toolButton > 0)
            kindAt[row.toolButton] = row.kind;
    // Place 2 always holds the terminal-file button, shown by the kind -1. A catalog row that asks
    // for place 2 loses it, and its NewWindowButton entry stays nullptr.
    kindAt[TerminalFilePlace] = -1;
    for (const auto &[place, kind] : kindAt) {
        if (kind >= 0) {
            m.NewWindowButton.at(kind) = button();
            continue;
        }
        m.ToolButton2 = button();
        // The button triggers TerminalOpen, so it runs whatever handler that item is given.
        connect(m.ToolButton2, &QAction::triggered, m.TerminalOpen, &QAction::trigger);
    }
    bar->addSeparator();
    // The terminal commands act on the active terminal window only.
    auto terminalButton = [&](const std::function<void(TTermForm *)> &command) {
        QAction *action = button();
        // The command is checked at click time: with no active terminal window the click does
        // nothing.
        connect(action, &QAction::triggered, this, [this, command] {
            if (TTermForm *terminal = ActiveTerminal())
                m_hooks.guarded([&] { command(terminal); });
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
    // Toggles the screen cursor between the what's-this cursor and the arrow. RequestHelpText in
    // the main window sets the arrow again.
    connect(m.ToolButton12, &QAction::triggered, this, [] {
        SetScreenCursor(ScreenCursor() == Qt::WhatsThisCursor ? Qt::ArrowCursor : Qt::WhatsThisCursor);
    });
    m.ToolButton13 = button();
    connect(m.ToolButton13, &QAction::triggered, m_window, &QWidget::close);
    bar->addSeparator();
    m.FontSize = new QComboBox(bar);
    bar->addWidget(m.FontSize);
    // The shown text, not an index, goes to FontSizeChanged. The entries are filled by
    // ApplyFontSizeTexts in ApplyTexts.
    connect(m.FontSize, &QComboBox::currentTextChanged, this, [](const QString &shown) { FontSizeChanged(shown); });
}

// Runs once the desktop exists. Without a desktop it returns and the window items stay without
// creators.
void MainMenus::ConnectWindowCreators()
{
    const Desktop *desktop = m_hooks.desktop();
    if (!desktop)
        return;
    for (const WindowKindEntry &row : desktop->Rows()) {
        // Rows without a factory are skipped. Their items get no handler and stay out of
        // m_creatorItems, so EnableCommands never switches them.
        if (!row.create)
            continue;
        const int kind = row.kind;
        // at() expects every desktop row's kind to have been entered from the catalog. nullptr
        // entries are kinds without a menu item or button.
        for (QAction *action : {m_items.NewWindow.at(kind), m_items.NewWindowButton.at(kind)}) {
            if (!action)
                continue;
            // The kind is captured by value, so each action creates the window of its own row.
            connect(action, &QAction::triggered, this, [this, kind] { m_hooks.guarded([this, kind] { m_hooks.createWindow(kind); }); });
            m_creatorItems.push_back(action);
        }
    }
}

void MainMenus::ApplyTexts()
{
    const MainMenuItems &m = m_items;
    struct ItemText { QAction *item; int text; int image; int helpContext; bool enabled; };
    // Each row pairs a fixed item with its text number, image number, help context and enabled
    // flag for LangMenuItem.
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
    // This is a vector rather than an array because the catalog's window buttons are appended
    // below.
    std::vector<ButtonText> buttons = {
        {m.ToolButton2, 9, 7, false},   {m.ToolButton6, 11, 8, false}, {m.ToolButton7, 23, 35, false},
        {m.ToolButton8, 17, 0, false},  {m.ToolButton9, 18, 1, false}, {m.ToolButton10, 19, 2, false},
        {m.ToolButton12, 69, 11, false}, {m.ToolButton13, 6, 5, true},
    };
    // The window items and buttons take the texts of their catalog rows.
    if (const Desktop *desktop = m_hooks.desktop()) {
        for (const WindowKindEntry &row : desktop->Rows()) {
            if (QAction *item = m.NewWindow.at(row.kind))
                LangMenuItem(item, false, ImageListIcon(row.image), row.text, row.helpContext);
            if (QAction *button = m.NewWindowButton.at(row.kind))
                buttons.push_back({button, row.text, row.image, false});
        }
    }
    for (const ButtonText &b : buttons) {
        LangToolButton(b.button, b.text, ImageListIcon(b.image), false, b.enabled);
        // The check runs after LangToolButton, so the icon it just set decides whether the caption
        // is shown.
        if (b.button->icon().isNull())
            b.button->setText(CaptionText(b.text));   // a button without a picture shows its caption
    }
    ApplyFontSizeTexts(m.FontSize);
}

void MainMenus::EnableCommands(bool connected, bool serverSettings)
{
    const MainMenuItems &m = m_items;
    // The window items of kinds without a factory are never enabled.
    for (QAction *item : m_creatorItems)
        item->setEnabled(connected);
    // Terminal opening, the terminal-file button and Disconnect follow the connection.
    for (QAction *item : {m.ToolButton2, m.TerminalOpen, m.Disconnect})
        item->setEnabled(connected);
    // OberflcheLoad1 and OberflcheSave1 are switched on in both connection states.
    m.OberflcheLoad1->setEnabled(true);
    m.OberflcheSave1->setEnabled(true);
    m.ServerSettings->setEnabled(serverSettings);
}

void MainMenus::UpdateMenuItems()
{
    const QMdiSubWindow *active = m_area->currentSubWindow();
    // The cast yields nullptr for no active window and for any sub-window that is not a
    // DesktopWindow. In both cases the terminal and help buttons go off.
    const DesktopWindow *window = dynamic_cast<const DesktopWindow *>(active);
    const bool termActive = window && window->Kind() == wkTerm;
    const Desktop *desktop = m_hooks.desktop();
    const WindowKindEntry *row = window && desktop ? desktop->Row(window->Kind()) : nullptr;
    const bool helpMode = row && row->helpMode;
    const MainMenuItems &m = m_items;
    // The language menu is usable only while no sub-window is active.
    m.Sprache1->setEnabled(!active);
    for (QAction *item : {m.ToolButton6, m.ToolButton7, m.ToolButton8, m.ToolButton9, m.ToolButton10})
        item->setEnabled(termActive);
    m.ToolButton12->setEnabled(helpMode);
    // The window commands count all sub-windows, including minimised and hidden ones.
    const bool children = !m_area->subWindowList().isEmpty();
    for (QAction *item : {m.WindowCascadeItem, m.WindowArrangeItem, m.WindowMinimizeItem, m.WindowAlleSchliessen})
        item->setEnabled(children);
}

TTermForm *MainMenus::ActiveTerminal() const
{
    // Returns nullptr when no sub-window is active or the active one is not a TTermForm.
    return qobject_cast<TTermForm *>(m_area->currentSubWindow());
}

void MainMenus::MergeChildMenus()
{
    // The active terminal's menus take the place of the terminal menu; the frame's own menus stay.
    QMenuBar *bar = m_window->menuBar();
    const MainMenuItems &m = m_items;
    const TTermForm *terminal = ActiveTerminal();
    const QList<QAction *> own = {m.Programm1, m.Terminal1, m.Konfigurieren, m.Anzeige, m.Window1, m.Help1};
    const QList<QAction *> merged =
        terminal ? QList<QAction *>{terminal->File1->menuAction(), terminal->Edit1->menuAction()} : QList<QAction *>{};
    // Removes every bar entry that is neither the frame's own nor the active terminal's. Switching
    // from terminal A to terminal B therefore drops A's File and Edit menus.
    for (QAction *item : bar->actions())
        if (!own.contains(item) && !merged.contains(item))
            bar->removeAction(item);
    // Only the first merged action is tested: if it is already in the bar, both are taken as
    // present and are not inserted twice.
    if (!merged.isEmpty() && !bar->actions().contains(merged.constFirst()))
        bar->insertActions(m.Terminal1, merged);
    // The frame's terminal menu is hidden while a terminal's menus stand in its place, and shown
    // again when the active window is not a terminal.
    m.Terminal1->setVisible(merged.isEmpty());
}

void MainMenus::WindowArrangeItemClick()
{
    // Minimised windows in a row along the bottom of the area.
    int x = 0;
    for (QMdiSubWindow *window : m_area->subWindowList()) {
        if (!window->isMinimized())
            continue;
        // Only minimised windows move. Each is placed left to right from x 0, bottom-aligned to
        // the viewport. Two 160-pixel windows go to x 0 and x 160.
        window->move(x, m_area->viewport()->height() - window->height());
        x += window->width();
    }
}

void MainMenus::WindowMinimizeItemClick()
{
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    // subWindowList defaults to creation order, so the newest window is minimised first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->showMinimized();
}

void MainMenus::WindowAlleSchliessenClick()
{
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    // The list is a copy taken before any close, so windows that leave the area do not disturb the
    // loop. The newest window closes first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
}

// The open windows below the window commands, numbered, the active one checked.
void MainMenus::WindowListUpdate(QMenu *menu)
{
    const QList<QAction *> items = menu->actions();
    // Removes and deletes every action after WindowAlleSchliessen, meaning the separator and the
    // entries of the previous opening.
    for (qsizetype i = items.indexOf(m_items.WindowAlleSchliessen) + 1; i < items.size(); ++i) {
        menu->removeAction(items.at(i));
        delete items.at(i);
    }
    int number = 0;
    for (QMdiSubWindow *child : m_area->subWindowList()) {
        // Hidden windows get neither an entry nor a number.
        if (child->isHidden())
            continue;
        // The separator is added only before the first listed window.
        if (number++ == 0)
            menu->addSeparator();
        QString caption = child->windowTitle();
        // Doubling each ampersand makes the title show literally instead of marking a mnemonic.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine windows get an accelerator: the third, titled Log, shows as "&3 Log". The
        // tenth and later show only their title.
        QAction *item = menu->addAction(number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(caption) : caption);
        item->setCheckable(true);
        item->setChecked(child == m_area->currentSubWindow());
        // The QPointer makes a click do nothing when its window has been deleted since the list
        // was built.
        connect(item, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(child)] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_area->setActiveSubWindow(target);
        });
    }
}
