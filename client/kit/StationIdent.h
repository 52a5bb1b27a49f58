#pragma once
// Station addresses, identification replies, access rights, the model table and channel names.
// Station text is data from outside: no line, however malformed, makes a parser fail; it gives
// "no station", 0 or no access instead.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QLabel;
class QWidget;

// Station number 1..255; 0 is no station. Address text: capital letter, optional digit 1..9,
// ':' and a blank ("A: " is 1, "A1: " 2, "B: " 11, "Z4: " 255).
uint8_t TextToStation(const QString &text);      // 0 when no address or above 255
QString StationToText(uint8_t station);          // "" for 0
bool IsStationAddress(const QString &text);      // letter (any case), then a digit or ':'
bool SameStation(uint8_t a, uint8_t b);
int StationListIndex(const QStringList &list, uint8_t station);   // list.size() when none

QString StationCommand(const QString &command, uint8_t station);
QString StationQuery(const QString &command, uint8_t station);
QString StationQueryAnalog(const QString &command, uint8_t station);
// Every "XX:" (any case) becomes StationX's address, then every "YY:" StationY's.
QString ReplaceStationPlaceholders(const QString &text, uint8_t stationX, uint8_t stationY);

// "whoami" reply: the user number is the character before the first ','; the rights digit
// stands two places before the first '['; "<<" means all rights.
int UserNumberOf(const QString &reply);
int AccessLevelOf(const QString &reply);         // 0 all rights .. 5 none

enum AccessKind { akRead = 0, akWrite = 1 };
bool CanReadLocal(int level);
bool CanReadRemote(int level);
bool CanWriteLocal(int level);
bool CanWriteRemote(int level);
bool AccessAllowed(AccessKind kind, int level, bool local);
// Index of the login window's rights list: the rights digit, 5 - level.
int RightsIndexOf(int level);
// "<user> <number> <read/write> <other/own station>" in the status label; red for a read or with
// Error, else the button face.
void ShowAccessDenied(QLabel *label, QWidget *panel, int userNumber, AccessKind kind, bool local,
                      bool error);

QString StationNameField(const QString &line);   // second ';' field, at most 8 characters
int LinkFlagOf(const QString &item);             // "B: R+" gives 4 + 1

constexpr int ModelCount = 12;
// 0 unknown, 1 R7221 .. 9 R7236, 10 ZOL-T, 11 VYB-T.
int ModelIndexOf(const QString &text);
int ModelClassOf(int modelIndex);                // 0 outside 1..11
// The model name and the station name in the status label, on the button face.
void ShowStationInfo(QLabel *label, QWidget *panel, int modelIndex, const QString &name);

inline constexpr std::array<const char *, ModelCount> ModelNames = {
    "UNKNOWN", "R7221 ", "R7222 ", "R7223 ", "R7224 ", "R7225 ",
    "R7227 ", "R7228 ", "R7229 ", "R7236 ", "ZOL-T ", "VYB-T "};
inline constexpr const char *ModelList =
    "R7221 R7222 R7223 R7224 R7225 R7227 R7228 R7229 R7236 ZOL-T VYB-T ";
inline constexpr std::array<int, ModelCount> ModelClass = {0, 1, 3, 3, 3, 3, 1, 0, 2, 1, 4, 5};

// Capacities by model index.
inline constexpr std::array<int32_t, ModelCount> MaxChannels = {0, 32, 64, 64, 64, 64, 32, 0, 32, 0, 32, 32};
inline constexpr std::array<int32_t, ModelCount> PhysicalChannels = {0, 24, 64, 64, 64, 64, 0, 0, 7, 0, 16, 16};
// Used when the station reports no analog inputs.
inline constexpr std::array<int32_t, ModelCount> DefaultAnalogInputs = {0, 0, 14, 14, 14, 128, 0, 0, 7, 0, 16, 16};
inline constexpr std::array<int32_t, ModelCount> MaxRelays = {0, 4, 6, 6, 6, 6, 0, 0, 4, 0, 0, 0};
// Highest background programme number.
inline constexpr std::array<int32_t, ModelCount> HighestProgramme = {0, 19, 31, 31, 31, 31, 19, 0, 19, 0, 31, 31};
// Numbered interval and tariff sources of the general parameters.
inline constexpr std::array<int32_t, ModelCount> NumberedSources = {0, 24, 12, 12, 12, 11, 24, 24, 24, 0, 24, 24};

// Title of printed station tables: caption, model, station, "dd.mm.yyyy hh:mm".
QString PrintTitleText(const QString &caption, const QString &stationText, int modelIndex,
                       const QDateTime &now = QDateTime::currentDateTime());

// Channels 1..24 are K1..K24, 25..32 the virtual channels V1..V8.
int TextToChannel(const QString &text);
QString ChannelToText(int channel, bool withPrefix);
