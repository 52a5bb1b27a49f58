#pragma once
// The recorder's station requests without widgets: the command and register tables, the
// periodic request texts for channels, a free command and registers, the print suffix, the
// rate and stack limits and the unit of an analog channel.

#include <QString>
#include <array>
#include <vector>

// Preparation steps 0..5, then the quantities of the measuring items 0..6 (item 2, the free
// command, is built apart). The trailing blanks belong to the commands.
extern const std::array<const char *, 13> RecorderCommandTable;
constexpr int RecorderQuantityBase = 6;
constexpr int FreeCommandItem = 2;

struct RecorderRegister
{
    const char *Name;
    const char *Unit;
};
extern const std::array<RecorderRegister, 15> RecorderRegisterTable;

// `! "` followed by n times "%!;" with its last character made '"': prints n stack values.
QString BuildPrintSuffix(int count);
// "datum~//," + the item's quantity + the channels as a range list ("1..3+7").
QString ChannelRequestText(int item, const std::vector<int> &channels);
// "datum~//,dr," + command + "," + the print suffix of count values.
QString CommandRequestText(const QString &command, int count);
// "datum~//," + "name#-," of each register row, the last one first, + the print suffix.
QString RegisterRequestText(const std::vector<int> &rows);

// The rate in seconds (1..60) and the stack count (1..10) of their edit texts; a text that is no
// number gives the default.
constexpr int DefaultRate = 3, MinRate = 1, MaxRate = 60;
constexpr int MinStack = 1, MaxStack = 10;
int RateOf(const QString &text);
int StackOf(const QString &text);

// The unit of an analog channel by its code: '0' none, '1' the energy unit, '2' the power unit;
// any other code shows none.
QString AnalogUnitText(QChar code, const QString &energyUnit, const QString &powerUnit);

// The free command as the settings may keep it: one that holds a login or a password is not
// kept (empty).
QString StorableCommand(const QString &command);
