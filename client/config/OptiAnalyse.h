#pragma once
// Reads the station's optimisation programmes back into the window's settings: the tokenizer of
// the programme language and the analyser that recognises the programmes the generator writes
// by their token counts.

#include "OptiProgramme.h"

// Token classes of ProgrammeToken::Class.
namespace TokenClass {
enum : uint8_t {
    Dropped = 1, Number = 2, Store = 3, Register = 4, Comparison = 5, Arithmetic = 6,
    TimeWord = 7, Channel = 8, ProgrammeCall = 9, Logic = 10, Condition = 11, Other = 12
};
}

// Subtypes of keyword tokens.
namespace TokenSub {
enum : uint8_t { LessEqual = 6, Plus = 15, If = 10, Iff = 11, Eif = 12, Pmom = 19 };
}

// Appends the tokens of a programme line (',' separated, in capitals); a double-quoted print
// text stays within its token.
void TokenizeProgrammeLine(const QString &line, TOXQCollection &tokens);

// The day-class digit of a time programme's day test.
QChar DayClassCode(int comparison, int day);

// Writes one time-table row; the table grows by a row when `row` is its row count.
void SetTimeTableRow(ParaTable &table, int row, const QString &pmaxText, const QString &text,
                     double time, QChar dayClass);

// Failure: "Could not analyze: " CR LF and the stage; the tables keep what was read until then.
// On success the window activates the page it saved (and restarts the online display when it
// saved a negative page); after a failure it activates ActivePage.
struct AnalyseResult
{
    QString Failure;        // empty on success
    int ActivePage = 0;     // the page the reading chose: 0 or 1
    TimeTableCheck Check;
};

// Rebuilds the settings and both tables from s.PList and s.HList.
AnalyseResult AnalyseProgrammes(OptiSettings &s);
