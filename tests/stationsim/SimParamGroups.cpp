// The parameter groups of the simulated stations: one entry per group, per model where the
// rows differ. StationModel.h says how an entry reads.
#include "StationModel.h"

const std::vector<SimParamGroup> &SimParamGroups()
{
    static const std::vector<SimParamGroup> groups = {
        // Channel names and units
        {.keyword = "Kanal", .values = {"Netz", "Kessel", "Pumpe", "Licht"}, .models = "R7222"},
        {.keyword = "Kanal", .values = {"Zaehler1", "Zaehler2"}, .models = "R7221"},
        {.keyword = "EEinh", .values = {"kWh", "kWh", "m3", "kWh"}, .models = "R7222"},
    };
    return groups;
}
