#pragma once
// The client's texts by number from its language library OXAwinR, the setters that put a
// caption and a hint on each kind of control, the status helpers of the station windows and the
// language switch. Caption n is library text CaptionBase + n, hint n is HintBase + n; a hint
// becomes the control's tool tip and status tip.

#include "ProgramTexts.h"
#include "SysFkts.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

class IniFile;
class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QWidget;

// Text numbers that several windows share.
namespace SharedTextId {
constexpr int StatusBarHint = 91;
constexpr int FontSizeHint = 92;
constexpr int StationComboHint = 100;
constexpr int StationLabelHint = 101;
constexpr int AboutPurpose = 120;
constexpr int AboutModels = 121;          // "%s": the model family
constexpr int AccessRead = 125;
constexpr int AccessWrite = 126;
constexpr int AccessOtherStation = 127;
constexpr int AccessOwnStation = 128;
constexpr int AccessUser = 129;
constexpr int UnsentChanges = 130;        // "%s" model, "%d" count
constexpr int UnsentQuestion = 131;
constexpr int FileValuesNotTaken = 135;   // "%s" model, "%d" count
constexpr int NoChanges = 137;
constexpr int CommandsHeading = 138;
constexpr int TimeoutStationName = 139;
constexpr int IntervalMinutes = 140;      // "%d"
constexpr int IntervalSeconds = 141;      // "%d"
constexpr int InvalidDateTime = 146;
constexpr int IntervalNewest = 148;       // "%s" interval, "%s" time
constexpr int FileOfOtherModel = 149;     // "%s" model
constexpr int UnknownReply = 150;
constexpr int WrongFileFormat = 151;
constexpr int TimeoutStatus = 152;        // "%s" time
constexpr int ReplyWithoutStep = 153;
constexpr int NothingToSend = 154;
constexpr int SourceListEmpty = 155;
constexpr int ProgramLineTooLong = 157;
constexpr int ProcessingFailed = 158;
constexpr int InvalidChannel = 159;
constexpr int PrintUnchecked = 160;
constexpr int PrintChecked = 161;
constexpr int LinkPortL = 162;
constexpr int LinkPortR = 163;
constexpr int ConfirmFormat = 164;
constexpr int ChannelAboveCount = 165;    // "%d" count
constexpr int InvalidPassword = 166;
constexpr int OtherUserRefused = 167;
constexpr int InvalidArchiveRange = 168;  // "%d" from, "%d" to
constexpr int StartNotBeforeEnd = 169;    // "%s" start, "%s" end
constexpr int SelectChannels = 170;       // "%d" most
constexpr int SelectOneChannel = 171;
constexpr int EmptyCommand = 172;
constexpr int PleaseWait = 174;
constexpr int ChartSaved = 175;           // "%s" file
constexpr int FileStatus = 177;           // "%s" file
constexpr int ConfirmSendAll = 178;       // "%s" window caption
constexpr int LinesNotTaken = 179;        // "%d" not taken, "%d" total
constexpr int NoTargetStation = 180;
constexpr int HelpFileNotFound = 181;   // "%s" file
constexpr int InvalidEntry = 185;         // "%s" the text refused
constexpr int PanelIndicator = 456;
constexpr int DecimalsHint = 708;         // "%d"
constexpr int FileReadOnly = 903;         // "%s" file
constexpr int PowerTableTitle = 970;
constexpr int RejectedTimeRows = 976;     // "%d" row
constexpr int ExampleShedding = 1027;     // "%s"
constexpr int ExampleReconnection = 1028; // "%s"
constexpr int UnitMismatch = 1043;        // "%s" channel, "%s" unit, "%s" channel, "%s" unit
constexpr int TerminalFileDialog = 2540;
constexpr int PrintPage = 2980;           // the word of a printout's page header
constexpr int SecondsShort = 2981;
constexpr int UnitShort = 2982;           // at most 5 characters
constexpr int ChannelRowPrefix = 2983;    // row titles of channel lists: prefix + number
constexpr int AboutVersion = 2984;        // "%s" version, "%s" date
constexpr int PowerTriangleHeading = 2985;
constexpr int ScriptDone = 2986;         // "%s" date and time
}

// The property that stands in for the Tag of a control.
constexpr const char *TagProperty = "Tag";

// The client's help file of a language.
QString HelpFileName(TLanguage language);

// Fills the "%d", "%s" ... conversions of format with args in order ("%%" gives '%'); a
// conversion without an argument gives the empty text, so no text can misuse an argument.
QString FormatText(const QString &format, const QStringList &args);

// Setters, one per kind of control.
void LangControl(QWidget *control, int id);
void LangLabelHint(QLabel *label, int id);
void LangGroupBox(QGroupBox *box, int id);
void LangCheckBox(QCheckBox *box, int id);
void LangRadioButton(QRadioButton *button, int id);
void LangButton(QAbstractButton *button, int id, bool enabled);
void LangSpeedButton(QAbstractButton *button, int id, bool enabled);
void LangToolButton(QAction *button, int id, const QIcon &image, bool withCaption, bool enabled);
void LangMenuItem(QAction *item, bool enabled, const QIcon &image, int id, int helpContext);
void LangRadioGroup(QGroupBox *group, int id, int count);
QList<QRadioButton *> RadioGroupItems(const QGroupBox *group);
void LangPageControl(QTabWidget *pages, QWidget *activePage, int id, int count);
void LangLabelGrid(QLabel *label, QWidget *grid, int id, int tag);
void LangLabelListBox(QLabel *label, QWidget *listBox, int id);
void LangLabelCombo(QLabel *label, QComboBox *combo, int id, int tag);   // label may be null
void LangLabelEdit(QLabel *label, QLineEdit *edit, const QString &text, int id, int tag);
void LangLabelMaskEdit(QLabel *label, QLineEdit *edit, const QString &text, int id);
void LangLabelUpDown(QLabel *label, QSpinBox *upDown, int id, int tag, int position, int min, int max);
void LangDecimalsHint(QSpinBox *upDown);
void LangFormCaption(QWidget *form, QLabel *label, QComboBox *combo, int id);
void LangOpenDialog(QFileDialog *dialog, int id);
void LangSaveDialog(QFileDialog *dialog, int id);
// A file dialog kept for its next use: the drop-down of the names it completes closes with it.
void CloseCompletionWithDialog(QFileDialog *dialog);

// Status helpers.
QColor ButtonFaceColour();
void SetStatusColour(QLabel *label, QWidget *panel, const QColor &colour);
// Kind 0: a text ending in '!' turns label and panel yellow and shows a message box, any other
// text gives them the button face. Kind 1: red and a message box.
void ShowStatus(QLabel *label, QWidget *panel, const QString &text, int kind);
// The message box of a kind-1 status alone.
void ShowErrorBox(QWidget *parent, const QString &text);
// The screen cursor of the whole program; Qt::ArrowCursor is the default.
void SetScreenCursor(Qt::CursorShape shape);
Qt::CursorShape ScreenCursor();
// Gauge visible only with a cursor other than the default; the i-th plain tool button gets
// flags[i] (the second flags[1] & mask); buttons past the flags stay as they are.
void SetToolButtons(QToolBar *toolBar, std::span<const uint8_t> flags, QProgressBar *gauge,
                    Qt::CursorShape cursor, uint8_t mask);

// Print font size of the main window's FontSize combo; 10 at start and whenever the combo
// shows no number.
int PrintFontSize();
void ApplyFontSizeTexts(QComboBox *fontSize);
void FontSizeChanged(const QString &shown);

// "900" -> "15 min" (text 140), "901" -> "901 s" (text 141); 900 when not a number.
QString IntervalText(const QString &seconds);
// The interval as the station takes it: the seconds of a text in the form of text 140 or 141
// (or a plain number); the text itself when it reads as neither.
QString IntervalSeconds(const QString &text);

// The language menu: refused (false) while a child window is open; otherwise the language
// becomes the program's and PROGRAMM LANGUAGE is written at once. The caller then applies the
// texts and enables the commands as the connection stands. When LANGUAGE cannot be written,
// std::runtime_error is thrown and the language stays as it was.
bool SwitchLanguage(TLanguage language, const QMdiArea &area, IniFile &settings);

// The application's help handler: what a help request with a context asks for.
struct HelpRequest
{
    enum Kind { Platform, Popup, Topic } kind = Platform;
    int context = 0;            // Popup and Topic by number
    QString topicName;          // Topic by name
};
HelpRequest ResolveHelp(int context, int dialogItem);
