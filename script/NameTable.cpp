/*
 * Maps the built-in names to their NameIds and back. kNames holds the names grouped by length,
 * each group sorted by HashName, and kFirstOfLength marks where each group starts. BuildNameIndex
 * works out every name's hash, and for each length the set of first characters, once at static
 * initialisation. LookupNameId turns text away by its length and first character, then
 * binary-searches that length's hashes and checks the match byte by byte.
 */
#include "NameTable.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qvn {

namespace {

// Grouped by length, each group in increasing HashName order.
constexpr const char* kNames[kNameCount] = {
    "E", "PI", "go", "LN2", "URL", "UTC", "NaN", "max", "tan", "abs", "big", "min", "sin", "cos",
    "log", "pow", "top", "src", "sub", "sun", "sup", "exp", "java", "Date", "name", "Math", "self",
    "hash", "back", "bold", "ceil", "href", "link", "type", "acos", "form", "join", "open", "next",
    "text", "eval", "asin", "atan", "blur", "host", "port", "sort", "sqrt", "LN10", "clear",
    "reset", "fixed", "Array", "isNaN", "index", "Image", "taint", "links", "title", "split",
    "small", "parse", "blink", "forms", "floor", "value", "round", "alert", "width", "close",
    "focus", "write", "LOG2E", "SQRT2", "lowsrc", "charAt", "getDay", "escape", "domain", "Object",
    "window", "select", "anchor", "target", "hspace", "vspace", "border", "embeds", "Number",
    "images", "random", "parent", "method", "height", "prompt", "cookie", "action", "length",
    "LOG10E", "reload", "assign", "status", "search", "String", "onload", "scroll", "closed",
    "frames", "opener", "strike", "onblur", "submit", "history", "writeln", "forward", "valueOf",
    "getDate", "setDate", "getTime", "setTime", "setYear", "getYear", "SQRT1_2", "appName",
    "untaint", "plugins", "checked", "onreset", "applets", "replace", "reverse", "onabort",
    "onclick", "onerror", "bgColor", "fgColor", "confirm", "indexOf", "anchors", "italics",
    "options", "onfocus", "refresh", "current", "language", "onsubmit", "filename", "document",
    "selected", "onunload", "encoding", "onchange", "pathname", "location", "previous", "fontsize",
    "toString", "netscape", "hostname", "complete", "Function", "Packages", "parseInt", "suffixes",
    "unescape", "elements", "protocol", "referrer", "getMonth", "setMonth", "getHours", "setHours",
    "navigator", "linkColor", "mimeTypes", "MAX_VALUE", "MIN_VALUE", "fontcolor", "substring",
    "userAgent", "vlinkColor", "alinkColor", "onmouseout", "parseFloat", "setSeconds",
    "getSeconds", "setMinutes", "getMinutes", "appVersion", "setTimeout", "lastIndexOf",
    "javaEnabled", "onmouseover", "description", "appCodeName", "toGMTString", "toLowerCase",
    "toUpperCase", "defaultValue", "element_name", "taintEnabled", "clearTimeout", "lastModified",
    "enabledPlugin", "selectedIndex", "defaultStatus", "defaultChecked", "toLocaleString",
    "defaultSelected", "getTimezoneOffset", "NEGATIVE_INFINITY", "POSITIVE_INFINITY",
};

// First id of each name length 0..18 (no name has length 0 or 16).
constexpr int kFirstOfLength[19] = {0, 0, 1, 3, 22, 49, 74, 112, 144, 172, 180, 190, 198, 203, 206, 208, 209, 209, 212};

}  // namespace

// XORs the text in 4-byte little-endian words; the last 1 to 3 bytes are packed with the first
// byte highest. Example: go gives 103*256+111 = 26479 and PI gives 80*256+73 = 20553, so PI comes
// before go in the length-2 group.
int HashName(const char* text, size_t len) {
    uint32_t x = 0;
    size_t i = 0;
    for (; i + 4 <= len; i += 4) {
        x ^= uint32_t(uint8_t(text[i])) | uint32_t(uint8_t(text[i + 1])) << 8 |
             uint32_t(uint8_t(text[i + 2])) << 16 | uint32_t(uint8_t(text[i + 3])) << 24;
    }
    uint32_t tail = 0;
    for (; i < len; ++i) tail = tail << 8 | uint8_t(text[i]);
    x ^= tail;
    // x is read as signed 32-bit and widened before llabs, so even the most negative value cannot
    // overflow; the result lies in 0..65533.
    return static_cast<int>(std::llabs(int64_t(int32_t(x))) % 65534);
}

namespace {

// firstChars has 18 slots, one for each length 0..17, the longest name's length; LookupNameId
// rejects longer text before indexing it.
struct NameIndex {
    std::array<int, kNameCount> hashes{};
    std::array<std::bitset<256>, 18> firstChars{};  // by length: the first characters of the names
};

NameIndex BuildNameIndex() {
    NameIndex x;
    for (int id = 0; id < kNameCount; ++id) {
        const size_t n = std::strlen(kNames[id]);
        x.hashes[id] = HashName(kNames[id], n);
        x.firstChars[n].set(uint8_t(kNames[id][0]));
    }
    return x;
}

// Built once at static initialisation and only read after that.
const NameIndex nameIndex = BuildNameIndex();

}  // namespace

int LookupNameId(const char* text, size_t len) {
    // Empty text matches nothing, and text longer than 17 would index past firstChars.
    if (len == 0 || len > 17) return -1;
    // Most script names start unlike every name of their length; they are answered without hashing.
    if (!nameIndex.firstChars[len].test(uint8_t(text[0]))) return -1;
    // The names of one length are in increasing hash order: the first with a hash not below the text's.
    const int hash = HashName(text, len);
    const auto first = nameIndex.hashes.begin() + kFirstOfLength[len];
    const auto last = nameIndex.hashes.begin() + kFirstOfLength[len + 1];
    // Only the first name with an equal hash is compared, so a name can be found only if its hash
    // differs from the others of its length.
    const auto it = std::lower_bound(first, last, hash);
    if (it == last || *it != hash) return -1;
    const int id = static_cast<int>(it - nameIndex.hashes.begin());
    return std::memcmp(kNames[id], text, len) == 0 ? id : -1;
}

const char* NameOf(int id) { return id >= 0 && id < kNameCount ? kNames[id] : nullptr; }

}  // namespace qvn
