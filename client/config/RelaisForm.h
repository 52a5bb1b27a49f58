#pragma once
// The relay window: name, mode and switching state of a station's relays in one grid, written
// back through "Senden an"; every send ends with a read-back of the relay states.

#include "StationForm.h"

namespace RelaisTextId {
constexpr int Caption = 350;       // pages 351 and 352 follow
constexpr int Columns = 360;       // 360 .. 363
constexpr int Files = 2550;
constexpr int HelpContext = 560;
} // namespace RelaisTextId

namespace RelaisStep {
constexpr int Ident = 1, Names = 2, Modes = 3, States = 4;
}

inline constexpr WindowKind wkRelais{4, "Relais"};

class TRelaisForm : public TStationForm
{
    Q_OBJECT
public:
    explicit TRelaisForm(ChildHost &host);
    WindowKind Kind() const override { return wkRelais; }

    TParaGrid *RelaisDaten;
    int RelayCount = 0;

protected:
    int FileDialogTextId(const QWidget *page) const override;
    void QueueWrites(bool allValues) override;
    void ApplyWindowTexts() override;

private:
    bool ReadLine(const CommandRecord &head, const QString &line);
    void ModelRead();
};
