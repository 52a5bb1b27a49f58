#include "HostObjects.h"

#include <algorithm>
#include <span>

namespace qvnjs {

namespace {

struct Entry {
    std::string_view name;
    HostProperty property;
};

constexpr HostProperty kReadOnly{HostSource::Host, false, 0, HostFixed::None};
constexpr HostProperty kReadWrite{HostSource::Host, true, 0, HostFixed::None};
constexpr HostProperty kObjectReadOnly{HostSource::Object, false, 0, HostFixed::None};
constexpr HostProperty kObjectReadWrite{HostSource::Object, true, 0, HostFixed::None};
constexpr HostProperty kMember{HostSource::Fixed, false, 0, HostFixed::Member};
constexpr HostProperty kNull{HostSource::Fixed, false, 0, HostFixed::Null};
constexpr HostProperty kSelf{HostSource::Fixed, false, 0, HostFixed::Self};
constexpr HostProperty Native(int id) { return {HostSource::Native, false, id, HostFixed::None}; }

constexpr Entry kWindow[] = {
    {"top", kObjectReadOnly}, {"parent", kObjectReadOnly}, {"frames", kObjectReadOnly},
    {"opener", kObjectReadOnly}, {"history", kObjectReadOnly}, {"document", kObjectReadOnly},
    {"navigator", kObjectReadOnly}, {"location", kObjectReadWrite},
    {"sun", kNull}, {"java", kNull}, {"netscape", kNull}, {"Packages", kNull},
    {"self", kSelf}, {"window", kSelf}, {"closed", {HostSource::Fixed, false, 0, HostFixed::Closed}},
    {"length", kReadOnly}, {"defaultStatus", kReadOnly},
    {"name", kReadWrite}, {"status", kReadWrite}, {"onload", kReadWrite}, {"onblur", kReadWrite},
    {"onerror", kReadWrite}, {"onfocus", kReadWrite}, {"onunload", kReadWrite},
    {"alert", Native(1000)}, {"blur", Native(1001)}, {"clearTimeout", Native(1002)}, {"close", Native(1003)},
    {"confirm", Native(1004)}, {"focus", Native(1005)}, {"open", Native(1006)}, {"prompt", Native(1007)},
    {"scroll", Native(1008)}, {"setTimeout", Native(1009)}, {"parseInt", Native(1015)},
    {"parseFloat", Native(1016)}, {"eval", Native(1023)}, {"escape", Native(1112)}, {"unescape", Native(1113)},
    {"taint", Native(1114)}, {"untaint", Native(1115)}, {"isNaN", Native(1116)},
    {"Date", Native(2008)}, {"Math", Native(2007)}, {"Array", Native(2006)}, {"Image", Native(2027)},
    {"Object", Native(2002)}, {"Number", Native(2004)}, {"String", Native(2003)}, {"Function", Native(2009)},
};

constexpr Entry kDocument[] = {
    {"URL", kReadWrite}, {"title", kReadWrite}, {"domain", kReadWrite}, {"cookie", kReadWrite},
    {"onload", kReadWrite}, {"bgColor", kReadWrite}, {"fgColor", kReadWrite}, {"onunload", kReadWrite},
    {"referrer", kReadWrite}, {"linkColor", kReadWrite}, {"vlinkColor", kReadWrite},
    {"alinkColor", kReadWrite}, {"lastModified", kReadWrite}, {"location", kObjectReadWrite},
    {"open", Native(1019)}, {"clear", Native(1017)}, {"close", Native(1018)}, {"write", Native(1020)},
    {"writeln", Native(1021)},
    {"links", kMember}, {"forms", kMember}, {"embeds", kMember}, {"plugins", kMember}, {"images", kMember},
    {"applets", kMember}, {"anchors", kMember},
};

constexpr Entry kForm[] = {
    {"reset", Native(1084)}, {"submit", Native(1085)}, {"length", {HostSource::Fixed, false, 0, HostFixed::Length}},
    {"name", kReadOnly}, {"onreset", kObjectReadWrite}, {"onsubmit", kObjectReadWrite},
    {"target", kReadWrite}, {"method", kReadWrite}, {"action", kReadWrite}, {"encoding", kReadWrite},
    {"elements", kMember},
};

constexpr Entry kElement[] = {
    {"name", kReadOnly}, {"type", kReadOnly}, {"form", kObjectReadOnly}, {"value", kReadWrite},
};

constexpr Entry kPushButton[] = {{"onclick", kObjectReadWrite}};

constexpr Entry kCheck[] = {
    {"checked", kReadWrite}, {"defaultChecked", kReadOnly}, {"onclick", kObjectReadWrite},
};

constexpr Entry kText[] = {
    {"blur", Native(1089)}, {"focus", Native(1090)}, {"select", Native(1091)}, {"value", kReadWrite},
    {"onblur", kObjectReadWrite}, {"onfocus", kObjectReadWrite}, {"onchange", kObjectReadWrite},
};

constexpr Entry kTextDefault[] = {{"defaultValue", kReadOnly}};

constexpr Entry kSelect[] = {
    {"options", kMember}, {"length", kReadOnly}, {"onchange", kObjectReadWrite}, {"selectedIndex", kReadWrite},
};

constexpr Entry kOption[] = {
    {"value", kReadWrite}, {"selected", kReadWrite}, {"text", kReadOnly}, {"index", kReadOnly},
    {"defaultSelected", kReadOnly},
};

constexpr Entry kImage[] = {
    {"onload", kObjectReadWrite}, {"onabort", kObjectReadWrite}, {"onerror", kObjectReadWrite},
    {"src", kReadWrite}, {"lowsrc", kReadWrite}, {"name", kReadOnly}, {"width", kReadOnly},
    {"hspace", kReadOnly}, {"vspace", kReadOnly}, {"border", kReadOnly}, {"height", kReadOnly},
    {"complete", kReadOnly},
};

constexpr Entry kLink[] = {
    {"onclick", kObjectReadWrite}, {"onmouseout", kObjectReadWrite}, {"onmouseover", kObjectReadWrite},
    {"hash", kReadWrite}, {"href", kReadWrite}, {"host", kReadWrite}, {"port", kReadWrite},
    {"target", kReadWrite}, {"search", kReadWrite}, {"pathname", kReadWrite}, {"hostname", kReadWrite},
    {"protocol", kReadWrite},
};

constexpr Entry kLocation[] = {
    {"reload", Native(1102)}, {"replace", Native(1103)}, {"assign", Native(1022)},
    {"hash", kReadWrite}, {"href", kReadWrite}, {"host", kReadWrite}, {"port", kReadWrite},
    {"search", kReadWrite}, {"pathname", kReadWrite}, {"hostname", kReadWrite}, {"protocol", kReadWrite},
};

constexpr Entry kHistory[] = {
    {"go", Native(1109)}, {"back", Native(1107)}, {"forward", Native(1108)}, {"length", kReadOnly},
};

constexpr Entry kNavigator[] = {
    {"plugins", kMember}, {"mimeTypes", kMember}, {"appName", kReadOnly}, {"userAgent", kReadOnly},
    {"appVersion", kReadOnly}, {"appCodeName", kReadOnly}, {"javaEnabled", Native(1110)},
    {"taintEnabled", Native(1111)},
};

constexpr Entry kPlugin[] = {
    {"mimeTypes", kMember}, {"name", kReadOnly}, {"filename", kReadOnly}, {"description", kReadOnly},
};

constexpr Entry kMimeType[] = {
    {"enabledPlugin", kMember}, {"type", kReadOnly}, {"suffixes", kReadOnly}, {"description", kReadOnly},
};

constexpr Entry kElementsGroup[] = {{"elements", kMember}};

std::optional<HostProperty> Find(std::span<const Entry> entries, std::string_view name) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    if (it == entries.end()) return std::nullopt;
    return it->property;
}

// The kind's own names first, then those of the kind it extends.
std::optional<HostProperty> FindInKinds(std::initializer_list<std::span<const Entry>> kinds, std::string_view name) {
    for (const auto& entries : kinds)
        if (auto property = Find(entries, name)) return property;
    return std::nullopt;
}

}  // namespace

std::optional<HostProperty> DescribeHostProperty(int typeId, std::string_view name) {
    switch (typeId) {
        case 0: return Find(kWindow, name);
        case 1: return Find(kDocument, name);
        case 10: return Find(kForm, name);
        case 11: case 17: case 19: return FindInKinds({kPushButton, kElement}, name);
        case 12: case 16: return FindInKinds({kCheck, kElement}, name);
        case 14: return Find(kElement, name);
        case 15: return FindInKinds({kText, kElement}, name);
        case 20: case 21: return FindInKinds({kTextDefault, kText, kElement}, name);
        case 18:
            if (name == "value") return std::nullopt;
            return FindInKinds({kSelect, kElement}, name);
        case 22: return Find(kOption, name);
        case 26: return Find(kHistory, name);
        case 27: return Find(kImage, name);
        case 28: return Find(kLink, name);
        case 29: return Find(kLocation, name);
        case 30: return Find(kMimeType, name);
        case 31: return Find(kNavigator, name);
        case 32: return Find(kPlugin, name);
        case 33: return Find(kElementsGroup, name);
        default: return std::nullopt;
    }
}

bool IsEventHandlerProperty(int typeId, std::string_view name) {
    const bool kind = typeId == 11 || typeId == 12 || (typeId >= 15 && typeId <= 21) || typeId == 27 || typeId == 28;
    static constexpr std::string_view kEvents[] = {"onload",   "onblur",   "onreset",    "onabort",
                                                   "onclick",  "onfocus",  "onsubmit",   "onunload",
                                                   "onchange", "onmouseout", "onmouseover"};
    return kind && std::find(std::begin(kEvents), std::end(kEvents), name) != std::end(kEvents);
}

}  // namespace qvnjs
