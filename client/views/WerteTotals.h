#pragma once
// The archive window's totals: the list of stations with their channels, the run that reads the
// same period of each into one file, and the list and totals files.

#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

class WerteTotals
{
public:
    QStringList Entries;   // one line per station: "A1: 1..3+5"
    QStringList Lines;     // what the current run collected
    QString File;          // where the run writes them
    bool Running = false;

    // The station's channels replace its entry, or are added as a new one.
    void Select(uint8_t station, const std::vector<uint8_t> &channels);
    // One entry per station address at most.
    static constexpr int MaxEntries = 255;
    // Takes the lines of a list file; those that are no entries, or past MaxEntries, are skipped.
    // Returns how many were skipped and how many lines were not empty.
    std::pair<int, int> LoadList(const QString &text);
    QString ListText() const;
    // Starts a run into file.
    void Begin(const QString &file);
    // A reply line of a run's step; false when the line is no line of the file.
    bool Collect(int step, const QString &line, QChar decimalPoint);
    // Writes what was collected (atomically, the platform's code page) and ends the run;
    // a file error throws after the run was ended.
    void Finish();
    // Drops the run without writing.
    void Abandon();
};
