#pragma once
// The counter window: the energy counters of a station's channels (total, tariff 1, tariff 2 and
// both tariffs together) in one grid. The total and tariff counters are written back through
// "Senden an"; the combined counter is the station's own and only read.

#include "StationForm.h"

#include <array>

namespace ZaehlTextId {
constexpr int Caption = 300;       // pages 301 and 302 follow
constexpr int Columns = 310;       // 310 .. 314
constexpr int Files = 2590;
constexpr int HelpContext = 550;
} // namespace ZaehlTextId

namespace ZaehlStep {
constexpr int Ident = 1, Units = 2, Names = 3, Total = 4, Tariff1 = 5, Tariff2 = 6, BothTariffs = 7;
}

inline constexpr WindowKind wkZaehl{10, "Zaehl"};

class TZaehlForm : public TStationForm
{
    Q_OBJECT
public:
    static constexpr int MaxCounterChannels = 64;

    explicit TZaehlForm(ChildHost &host);
    WindowKind Kind() const override { return wkZaehl; }

    TParaGrid *ZaehlerGrid;
    int CounterChannelCount = 0;
    // The energy unit of channels 1 .. 64, at most 4 characters each; index 0 unused.
    std::array<QString, MaxCounterChannels + 1> CounterUnits;

protected:
    int FileDialogTextId(const QWidget *page) const override;
    void QueueWrites(bool allValues) override;
    void ApplyWindowTexts() override;

private:
    bool ReadLine(const CommandRecord &head, const QString &line);
    void ModelRead();
};
