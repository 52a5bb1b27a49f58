#pragma once
// Column description of the parameter grid: the column types, their edit masks, the checks a
// cell goes through when the operator leaves it, the stepping of the choice types and the
// texts the choice types show.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// ParaColumnType values.
enum : uint8_t {
    ColFree = 0,
    ColText = 1,
    ColNumber = 2,
    ColDecimal = 3,
    ColIdentifier = 4,
    ColTime = 5,
    ColStates2 = 6,
    ColStates3 = 7,
    ColStates4 = 8,
    ColStates5 = 9,
    ColList = 10,
    ColEdge = 11,
    ColCheck = 12,
    ColLinked = 13,
    ColModel = 14,
    ColReadOnly = 15,
};

struct TParaTabStyle
{
    int32_t CaptionId = -1;
    QString Caption = QStringLiteral("BEZ");
    QString Defaults{};     // values last read, one per data row, ';'-separated
    QString Choices{};      // display texts of the choice types, ';'-separated
    QString EditMask{};     // edit mask in "mask;save literals;blank" notation
    int32_t Length = 1;     // maximum characters, also the print width
    int32_t WidthUnits = 10;
    uint8_t ParaColumnType = ColText;
};

extern const QStringList ModelColumnTexts;  // "Alle", "R7221", ... by value 0..5

// Types above ColTime are stepped by keys and double-clicks instead of typed into.
inline bool IsSteppedType(uint8_t type) { return type > ColTime; }

// The edit mask that type and Length give; types without their own mask keep style.EditMask.
QString EditMaskOf(const TParaTabStyle &style);

// Translates "mask;save literals;blank" notation into a QLineEdit input mask ("" for none).
// All positions become optional, and a mask that takes any character gets a blank no one types.
QString ToInputMask(const QString &editMask);

// A cell text read as an integer; 0 when it does not read.
int CellValue(const QString &text);

// Checks applied when the operator leaves a cell he edited; nullopt refuses the entry.
// A number: ',' or '.' as the decimal separator, in any locale.
std::optional<QString> CheckNumber(const QString &text);
// Hexadecimal digits, padded on the left with '0' to the column's length and cut to it.
std::optional<QString> CheckIdentifier(const QString &text, int length = 12);
QString CheckTime(const QString &text);

enum class StepKey { Space, OtherKey, DoubleClick };

// The stepped value of a choice cell; nullopt when the type does not step.
std::optional<QString> SteppedValue(const TParaTabStyle &style, const QString &text, StepKey key,
                                    int linkModulus);

// What a cell of types ColStates2..ColList, ColModel and ColReadOnly shows.
QString ChoiceText(const TParaTabStyle &style, const QString &text);
