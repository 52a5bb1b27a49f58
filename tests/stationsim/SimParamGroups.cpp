// The parameter groups of the simulated stations: one entry per group, per model where the
// rows differ. StationModel.h says how an entry reads.
#include "StationModel.h"

namespace {

// Channel window: the channel, analog and LON groups, one entry per group and row count. An
// entry of the table comes first: the R7222 names its first four channels only.
struct RowSet
{
    int rows;
    const char *models;
};
struct GroupStart
{
    const char *keyword;
    QStringList values;
    const char *pattern;
    bool readOnly = false;
};

void AddGroups(std::vector<SimParamGroup> &groups, const std::vector<GroupStart> &starts,
               const std::vector<RowSet> &rowSets)
{
    for (const GroupStart &g : starts)
        for (const RowSet &r : rowSets)
            groups.push_back({.keyword = g.keyword, .rows = r.rows, .values = g.values, .pattern = g.pattern,
                              .readOnly = g.readOnly, .models = r.models});
}

// The table's groups, then the channel window's.
std::vector<SimParamGroup> WithChannelWindowGroups(std::vector<SimParamGroup> groups)
{
    AddGroups(groups,
              {{"ZKonst", {"1", "0.5"}, "1"}, {"URat", {"1"}, "1"}, {"IRat", {"1", "20"}, "1"},
               {"EEinh", {"kWh", "kWh", "m3", "kWh"}, "kWh"}, {"PEinh", {"kW", "kW", "m3/h", "kW"}, "kW"},
               {"PFaktor", {"1"}, "1"}, {"Puls", {"10"}, "0"}, {"KFix", {"0", "1"}, "0"},
               {"Flanke", {"1"}, "0"}, {"EinAus", {"1", "1"}, "0"}, {"StartStop", {"0"}, "0"}},
              {{64, "R7222 R7225"}, {32, "R7221 R7229 ZOL-T"}});
    AddGroups(groups, {{"Kanal", {}, "Kanal%1"}}, {{64, "R7225"}, {32, "R7229 ZOL-T"}});
    // The channels that "Format=" formatted; "Format##" lists them.
    groups.push_back({.keyword = "Format", .values = {"2", "5"}, .models = "R7221 R7222 R7225 R7229 ZOL-T"});
    AddGroups(groups,
              {{"AnaModID", {"1", "1", "2", "0"}, "1"}, {"AnaMode", {"1", "2"}, "1"},
               {"AnaFaktor", {"1.5", "2"}, "1"}, {"AnaOffset", {"0", "-4"}, "0"}, {"AnaReso", {"0.1"}, "1"},
               {"AnaEinh", {"mA", "V"}, "mA"}, {"AnaUSel", {"1", "2", "3"}, "0"}, {"AnaSSel", {"0", "1"}, "2"}},
              {{14, "R7222"}, {128, "R7225"}, {7, "R7229"}});
    groups.push_back({.keyword = "anamaxch", .values = {"20"}, .models = "R7225"});
    groups.push_back({.keyword = "anamaxch>", .values = {"128"}, .models = "R7225"});
    AddGroups(groups,
              {{"LName", {"Zuluft", "Abluft"}, "Lon%1"}, {"KMode", {"1"}, "0"}, {"LonID", {"0A1B2C3D4E5F60"}, "0"},
               {"LonType", {"3", "3"}, "0", true}, {"LonFak", {"1", "2.5"}, "1"}, {"LonOff", {"0"}, "0"},
               {"LonKan", {"1", "2"}, "0"}, {"lonstop", {"0", "1"}, "0"}},
              {{64, "R7222 R7225"}});
    groups.push_back({.keyword = "LONneu", .values = {"0"}, .models = "R7222 R7225"});
    return groups;
}

// Counter and relay windows: the channels' energy counters (the combined tariff counter is the
// station's own) and the relays' names, modes and states.
std::vector<SimParamGroup> WithCounterAndRelayGroups(std::vector<SimParamGroup> groups)
{
    AddGroups(groups,
              {{"eges", {"1234.5", "0", "17"}, "0"}, {"egest1", {"800.5", "0", "10"}, "0"},
               {"egest2", {"434", "0", "7"}, "0"}, {"egest1t2", {"1234.5", "0", "17"}, "0", true}},
              {{64, "R7222 R7223 R7224 R7225"}, {32, "R7221 R7229 ZOL-T"}});
    AddGroups(groups,
              {{"RelaisName", {"Pumpe", "Licht", "Heiz", "Alarm"}, "Relais%1"}, {"RelaisMode", {"0", "1", "2"}, "0"},
               {"rel@", {"0", "1"}, "0"}},
              {{6, "R7222 R7223 R7224 R7225"}, {4, "R7221 R7229"}});
    return groups;
}

} // namespace

const std::vector<SimParamGroup> &SimParamGroups()
{
    static const std::vector<SimParamGroup> groups = WithCounterAndRelayGroups(WithChannelWindowGroups({
        // Channel names and units
        {.keyword = "Kanal", .values = {"Netz", "Kessel", "Pumpe", "Licht"}, .models = "R7222"},
        {.keyword = "Kanal", .values = {"Zaehler1", "Zaehler2"}, .models = "R7221"},
        {.keyword = "EEinh", .values = {"kWh", "kWh", "m3", "kWh"}, .models = "R7222"},
        // General parameters window: one row each; "MonBeg" is the month the year starts (row 0)
        // and the day each month starts (rows 1..12).
        {.keyword = "Station", .values = {"KESSEL1"}},
        {.keyword = "Gruppe", .values = {"HAUS2"}},
        {.keyword = "Sprache", .values = {"Englisch"}},
        {.keyword = "Datumformat", .values = {"tt.mm.jj"}},
        {.keyword = "Intervall", .values = {"900"}},
        {.keyword = "IQ", .values = {"99:Zeit"}},
        {.keyword = "TQ", .values = {"100:Prog"}},
        {.keyword = "Teinh", .values = {"EUR"}},
        {.keyword = "Tfix", .values = {"2"}},
        {.keyword = "Kostfak1", .values = {"1.5"}},
        {.keyword = "Kostfak2", .values = {"0.8"}},
        {.keyword = "Pegel", .values = {"1"}},
        {.keyword = "Statcheck", .values = {"0"}},
        {.keyword = "TagBeg", .values = {"06:00:00"}},
        {.keyword = "MonBeg@", .values = {"1"}},
        {.keyword = "MonBeg", .rows = 13, .values = {"4"}, .pattern = "1", .firstRow = 0},
        // Topology window: the values it polls, one row per channel.
        {.keyword = "Pmom", .rows = 64, .pattern = "%1.5"},
        {.keyword = "EInt", .rows = 64, .pattern = "1%1"},
        // Load optimisation window: the interval and the relays' states ("1" shed).
        {.keyword = "itv", .values = {"900"}},
        {.keyword = "rel", .rows = 6, .values = {"0", "1", "0", "1"}, .pattern = "0",
         .models = "R7222 R7223 R7224 R7225"},
        {.keyword = "rel", .rows = 4, .values = {"0", "1", "0", "1"}, .models = "R7221 R7229"},
        // Analog recorder: momentary power, energy and analog values per channel ("pmom~## 1..3"),
        // and the registers of the controllers, which "RegU#-" puts on the stack.
        {.keyword = "pmom~", .rows = 64, .values = {"230.1", "5.2"}, .pattern = "%1.5"},
        {.keyword = "eint~", .rows = 64, .pattern = "1%1.25"},
        {.keyword = "ana~", .rows = 14, .pattern = "%1.1", .models = "R7222 R7223 R7224 R7225 R7229"},
        {.keyword = "anan~", .rows = 14, .pattern = "2%1.1", .models = "R7222 R7223 R7224 R7225"},
        {.keyword = "anar~", .rows = 14, .pattern = "3%1.1", .models = "R7222 R7223 R7224 R7225"},
        {.keyword = "anars~", .rows = 14, .pattern = "4%1.1", .models = "R7222 R7223 R7224 R7225"},
        {.keyword = "AnaUSel", .values = {"0", "0"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegU", .values = {"230.1"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegU1", .values = {"231.0"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegU1N", .values = {"400.2"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegU2", .values = {"229.5"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegU2N", .values = {"398.7"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegI", .values = {"5.2"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegIN", .values = {"0.3"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegIPhase", .values = {"12.5"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegP", .values = {"1150"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegQ", .values = {"240"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegQDIN", .values = {"238"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegQGW", .values = {"250"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegS", .values = {"1175"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegF", .values = {"50.02"}, .models = "ZOL-T VYB-T"},
        {.keyword = "RegXW", .values = {"0.97"}, .models = "ZOL-T VYB-T"},
    }));
    return groups;
}
