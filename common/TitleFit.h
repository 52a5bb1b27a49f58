#pragma once
// Dialogs and message boxes as wide as their title bar needs, so that the window manager shows
// the whole caption, and with every tool bar button in view.

class QApplication;
class QWidget;

// The caption's width in the title bar font plus room for the bar's icon and buttons.
int TitleBarWidth(const QWidget *window);

// Widens the window (a fixed one too) to TitleBarWidth; a message box through its layout, since
// it fixes its own size when shown.
void FitWidthToTitle(QWidget *window);

// Fixes the window at the size its content asks for now, at least TitleBarWidth wide.
void FixToContentAndTitle(QWidget *window);

// Gives every tool bar of the window the width its buttons need, so that the window grows instead
// of hiding buttons behind the tool bar's extension arrow (texts differ in length by language).
void KeepToolBarsWhole(QWidget *window);

// A dialog waits for its answer: its title bar offers no minimise and no maximise, only close.
void WithoutMinMaxButtons(QWidget *window);

// From now on every dialog and message box of the application is fitted when it is shown, and
// made without minimise and maximise buttons.
void FitDialogsToTheirTitles(QApplication &application);
