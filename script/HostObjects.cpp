/*
 * Describes and serves the script-visible objects a host program supplies: windows, documents,
 * forms and their elements, images, links, locations, history, navigator, plugins and MIME types.
 * Fixed tables map each kind's built-in names to a HostProperty, which says whether the value
 * comes from the host as text or number, from the host as an object, from a native function, or
 * from the object itself. HostObject::GetByNameId and PutByNameId look a name up through the
 * cached DescribeProperty and then call the host callbacks held in Lib(). Collections and
 * container kinds add lookups by position and by element name, and CreateHostObject picks the
 * class for a type id.
 */
#include "HostObjects.h"

#include "NameTable.h"
#include "Natives.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

namespace qvn {

namespace {

// Name ids the host objects use themselves.
enum : int {
    // Name ids that the code compares against incoming ids and uses as keys for an object's
    // members.
    kNameName = 24, kHref = 31, kType = 33, kLinks = 57, kForms = 63, kEmbeds = 87, kImages = 89,
    kFrames = 107, kPlugins = 125, kApplets = 128, kAnchors = 138, kOptions = 140,
    kRefresh = 142, kDocument = 147, kLocation = 153, kElements = 165, kMimeTypes = 174,
    kEnabledPlugin = 203, kElementNameQuery = 65535,
};

// Type ids that the code names; the others appear as bare numbers in the switches below.
constexpr int kWindowType = 0, kDocumentType = 1, kCollectionType = 6, kGroupType = 33;

// One row of a kind's name table, searched in order by Find, so the first row with a given name
// wins.
struct Entry {
    std::string_view name;
    HostProperty property;
};

// Host rows are read through the getProperty callback, Object rows through getObject, Native rows
// resolve to a native function by id, and Fixed rows are computed by FixedValue; only rows with
// writable set can be assigned.
constexpr HostProperty kReadOnly{HostSource::Host, false, 0, HostFixed::None};
constexpr HostProperty kReadWrite{HostSource::Host, true, 0, HostFixed::None};
constexpr HostProperty kObjectReadOnly{HostSource::Object, false, 0, HostFixed::None};
constexpr HostProperty kObjectReadWrite{HostSource::Object, true, 0, HostFixed::None};
constexpr HostProperty kMember{HostSource::Fixed, false, 0, HostFixed::Member};
constexpr HostProperty kNull{HostSource::Fixed, false, 0, HostFixed::Null};
constexpr HostProperty kSelf{HostSource::Fixed, false, 0, HostFixed::Self};
constexpr HostProperty Native(int id) { return {HostSource::Native, false, id, HostFixed::None}; }

constexpr Entry kWindowNames[] = {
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

constexpr Entry kDocumentNames[] = {
    {"URL", kReadWrite}, {"title", kReadWrite}, {"domain", kReadWrite}, {"cookie", kReadWrite},
    {"onload", kReadWrite}, {"bgColor", kReadWrite}, {"fgColor", kReadWrite}, {"onunload", kReadWrite},
    {"referrer", kReadWrite}, {"linkColor", kReadWrite}, {"vlinkColor", kReadWrite},
    {"alinkColor", kReadWrite}, {"lastModified", kReadWrite}, {"location", kObjectReadWrite},
    {"open", Native(1019)}, {"clear", Native(1017)}, {"close", Native(1018)}, {"write", Native(1020)},
    {"writeln", Native(1021)},
    {"links", kMember}, {"forms", kMember}, {"embeds", kMember}, {"plugins", kMember}, {"images", kMember},
    {"applets", kMember}, {"anchors", kMember},
};

constexpr Entry kFormNames[] = {
    {"reset", Native(1084)}, {"submit", Native(1085)}, {"length", {HostSource::Fixed, false, 0, HostFixed::Length}},
    {"name", kReadOnly}, {"onreset", kObjectReadWrite}, {"onsubmit", kObjectReadWrite},
    {"target", kReadWrite}, {"method", kReadWrite}, {"action", kReadWrite}, {"encoding", kReadWrite},
    {"elements", kMember},
};

constexpr Entry kElementNames[] = {
    {"name", kReadOnly}, {"type", kReadOnly}, {"form", kObjectReadOnly}, {"value", kReadWrite},
};

constexpr Entry kPushButtonNames[] = {{"onclick", kObjectReadWrite}};

constexpr Entry kCheckNames[] = {
    {"checked", kReadWrite}, {"defaultChecked", kReadOnly}, {"onclick", kObjectReadWrite},
};

constexpr Entry kTextNames[] = {
    {"blur", Native(1089)}, {"focus", Native(1090)}, {"select", Native(1091)}, {"value", kReadWrite},
    {"onblur", kObjectReadWrite}, {"onfocus", kObjectReadWrite}, {"onchange", kObjectReadWrite},
};

constexpr Entry kTextDefaultNames[] = {{"defaultValue", kReadOnly}};

constexpr Entry kSelectNames[] = {
    {"options", kMember}, {"length", kReadOnly}, {"onchange", kObjectReadWrite}, {"selectedIndex", kReadWrite},
};

constexpr Entry kOptionNames[] = {
    {"value", kReadWrite}, {"selected", kReadWrite}, {"text", kReadOnly}, {"index", kReadOnly},
    {"defaultSelected", kReadOnly},
};

constexpr Entry kImageNames[] = {
    {"onload", kObjectReadWrite}, {"onabort", kObjectReadWrite}, {"onerror", kObjectReadWrite},
    {"src", kReadWrite}, {"lowsrc", kReadWrite}, {"name", kReadOnly}, {"width", kReadOnly},
    {"hspace", kReadOnly}, {"vspace", kReadOnly}, {"border", kReadOnly}, {"height", kReadOnly},
    {"complete", kReadOnly},
};

constexpr Entry kLinkNames[] = {
    {"onclick", kObjectReadWrite}, {"onmouseout", kObjectReadWrite}, {"onmouseover", kObjectReadWrite},
    {"hash", kReadWrite}, {"href", kReadWrite}, {"host", kReadWrite}, {"port", kReadWrite},
    {"target", kReadWrite}, {"search", kReadWrite}, {"pathname", kReadWrite}, {"hostname", kReadWrite},
    {"protocol", kReadWrite},
};

constexpr Entry kLocationNames[] = {
    {"reload", Native(1102)}, {"replace", Native(1103)}, {"assign", Native(1022)},
    {"hash", kReadWrite}, {"href", kReadWrite}, {"host", kReadWrite}, {"port", kReadWrite},
    {"search", kReadWrite}, {"pathname", kReadWrite}, {"hostname", kReadWrite}, {"protocol", kReadWrite},
};

constexpr Entry kHistoryNames[] = {
    {"go", Native(1109)}, {"back", Native(1107)}, {"forward", Native(1108)}, {"length", kReadOnly},
};

constexpr Entry kNavigatorNames[] = {
    {"plugins", kMember}, {"mimeTypes", kMember}, {"appName", kReadOnly}, {"userAgent", kReadOnly},
    {"appVersion", kReadOnly}, {"appCodeName", kReadOnly}, {"javaEnabled", Native(1110)},
    {"taintEnabled", Native(1111)},
};

constexpr Entry kPluginNames[] = {
    {"mimeTypes", kMember}, {"name", kReadOnly}, {"filename", kReadOnly}, {"description", kReadOnly},
};

constexpr Entry kMimeTypeNames[] = {
    {"enabledPlugin", kMember}, {"type", kReadOnly}, {"suffixes", kReadOnly}, {"description", kReadOnly},
};

constexpr Entry kElementsGroupNames[] = {{"elements", kMember}};

// Linear search by exact, case-sensitive name; nullopt when no row matches.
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

// The description of a built-in name for a host object kind, or none when the kind does not know it.
std::optional<HostProperty> DescribeHostProperty(int typeId, std::string_view name) {
    // Kinds that share behaviour share a case, and an unlisted type id knows no built-in names.
    switch (typeId) {
        case 0: return Find(kWindowNames, name);
        case 1: return Find(kDocumentNames, name);
        case 10: return Find(kFormNames, name);
        case 11: case 17: case 19: return FindInKinds({kPushButtonNames, kElementNames}, name);
        case 12: case 16: return FindInKinds({kCheckNames, kElementNames}, name);
        case 14: return Find(kElementNames, name);
        case 15: return FindInKinds({kTextNames, kElementNames}, name);
        case 20: case 21: return FindInKinds({kTextDefaultNames, kTextNames, kElementNames}, name);
        case 18:
            // Kind 18 hides "value", which kElementNames would otherwise supply, so reads and
            // writes of it fall through to the base object.
            if (name == "value") return std::nullopt;
            return FindInKinds({kSelectNames, kElementNames}, name);
        case 22: return Find(kOptionNames, name);
        case 26: return Find(kHistoryNames, name);
        case 27: return Find(kImageNames, name);
        case 28: return Find(kLinkNames, name);
        case 29: return Find(kLocationNames, name);
        case 30: return Find(kMimeTypeNames, name);
        case 31: return Find(kNavigatorNames, name);
        case 32: return Find(kPluginNames, name);
        case 33: return Find(kElementsGroupNames, name);
        default: return std::nullopt;
    }
}

// Element, image and link kinds pass functions assigned to their event names as new handlers.
bool IsEventHandlerProperty(int typeId, std::string_view name) {
    // Kinds 11, 12, 15 to 21, 27 and 28 qualify; kinds such as 14 and 22 never treat these names
    // as handlers.
    const bool kind = typeId == 11 || typeId == 12 || (typeId >= 15 && typeId <= 21) || typeId == 27 || typeId == 28;
    static constexpr std::string_view kEvents[] = {"onload",   "onblur",   "onreset",    "onabort",
                                                   "onclick",  "onfocus",  "onsubmit",   "onunload",
                                                   "onchange", "onmouseout", "onmouseover"};
    return kind && std::find(std::begin(kEvents), std::end(kEvents), name) != std::end(kEvents);
}

// ---- host callbacks ----

// A property the host serves, as a value: text, integer, Boolean or null.
ScriptValue* ReadHostProperty(HostHandle handle, int nameId, int typeId) {
    // Without a getProperty callback every host-served property reads as null.
    const auto read = Lib().callbacks.getProperty;
    if (!read) return Null();
    char* text = nullptr;
    int number = 0;
    int flag = 0;
    // The callback returns 0 for text in text, 1 for an integer in number, 2 for a Boolean in
    // flag, and anything else for null; a null text pointer with answer 0 becomes the empty
    // string.
    switch (read(handle, nameId, typeId, &text, &number, &flag)) {
        case 0: return NewString(text ? text : "");
        case 1: return NewNumber(number);
        case 2: return Bool(flag != 0);
        default: return Null();
    }
}

// The text of a host-served property, none when the host answers null.
std::optional<std::string> ReadHostText(HostHandle handle, int nameId, int typeId) {
    // A null answer returns nullopt; any other value is turned to text and then given to Discard.
    ScriptValue* value = ReadHostProperty(handle, nameId, typeId);
    if (value->IsNull()) return std::nullopt;
    std::string text = value->ToText();
    Discard(value);
    return text;
}

// True when DigitName accepts the name; the parsed number is thrown away.
bool IsDigitsOnly(const std::string& name) {
    uint32_t ignored = 0;
    return DigitName(name, ignored);
}

// Marks an object while its element lookup runs, so that a host answering with an object that
// leads back to it (a window's frames being the window) ends instead of recursing.
class LookupGuard {
public:
    // Only the guard that found the flag clear sets and later clears it, so an inner guard on the
    // same flag reports not entered and leaves the outer one's mark in place.
    explicit LookupGuard(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
    ~LookupGuard() {
        if (entered_) busy_ = false;
    }
    bool Entered() const { return entered_; }

private:
    bool& busy_;
    bool entered_;
};

}  // namespace

// Returns nullopt when the host has no hostMethod callback; otherwise the callback's return value
// and its two out words are packed into a HostAnswer.
std::optional<HostAnswer> CallHostMethod(HostHandle handle, HostHandle second, int nativeId, ScriptObject* arguments,
                                         bool modal) {
    const auto call = Lib().callbacks.hostMethod;
    if (!call) return std::nullopt;
    // The modal flag is put back however the call ends, so that an exception cannot leave every
    // later evaluation refused.
    struct ModalScope {
        // saved is read before the constructor body runs, so a nested call keeps modal set when an
        // outer call had set it, and each level restores exactly what it found.
        bool saved = Lib().modal;
        explicit ModalScope(bool modal) { Lib().modal = saved || modal; }
        ~ModalScope() { Lib().modal = saved; }
    } scope(modal);
    HostAnswer answer;
    answer.answer = call(handle, second, nativeId, ToHost(arguments), &answer.out1, &answer.out2);
    return answer;
}

// Treats a word returned by the host as a JS_Value pointer and converts it with FromHost.
ScriptValue* HostValue(intptr_t word) { return FromHost(reinterpret_cast<JS_Value*>(word)); }

// ---- collections ----

HostCollection::HostCollection(int keyNameId, bool pluginRefresh)
    : ArrayObject(true), keyNameId_(keyNameId), pluginRefresh_(pluginRefresh) {}

// Walks the cells from last to first, so when several host members share a key value the most
// recently added one wins; a negative key id turns keyed lookup off, and members without key text
// (nullopt) never match.
ScriptValue* HostCollection::KeyedMember(const std::string& name) const {
    if (keyNameId_ < 0) return nullptr;
    for (auto* cell = static_cast<PropertyCell*>(cells.last); cell; cell = static_cast<PropertyCell*>(cell->prev)) {
        ScriptValue* member = cell->value;
        if (!member->IsHost()) continue;
        const auto* host = static_cast<HostObject*>(member);
        if (ReadHostText(host->Handle(), keyNameId_, host->TypeIdOf()) == name) return member;
    }
    return nullptr;
}

// A member whose key property equals the name takes precedence over an ordinary array property of
// that name.
ScriptValue* HostCollection::Get(const std::string& name) {
    if (ScriptValue* member = KeyedMember(name)) return member;
    return ArrayObject::Get(name);
}

// Tries the key property first, then each object member's own element name.
ScriptValue* HostCollection::FindMember(const std::string& name) {
    if (ScriptValue* member = KeyedMember(name)) return member;
    return FindElement(name, -1);
}

ScriptValue* HostCollection::GetByNameId(int id) {
    // A collection made with pluginRefresh answers the refresh name with native 1117; any other id
    // goes to the array lookup.
    if (pluginRefresh_ && id == kRefresh) return NativeById(1117);
    return ArrayObject::GetByNameId(id);
}

// Returns the first object cell whose ElementName reports text equal to the name; cells that are
// not objects, or whose element name is not text, are skipped. The name id is ignored.
ScriptValue* HostCollection::FindElement(const std::string& name, int) {
    for (PropertyCell* cell = FirstCell(); cell; cell = cell->Next()) {
        if (!cell->value->IsObject()) continue;
        std::string elementName;
        if (static_cast<ScriptObject*>(cell->value)->ElementName(elementName) && elementName == name)
            return cell->value;
    }
    return nullptr;
}

// ---- host objects ----

HostObject::HostObject(int typeId, HostHandle handle) : BuiltinObject(typeId), handle_(handle) {}

// Balances the Retain done in AddMember once per entry, so a member added under two ids is
// released twice.
HostObject::~HostObject() {
    for (auto& [id, member] : members_) Release(member);
}

// Each call retains the member, so the same object may be added under several ids; Member returns
// the first one added for an id.
void HostObject::AddMember(int nameId, BuiltinObject* member) {
    Retain(member);
    members_.emplace_back(nameId, member);
}

// Appends a named cell per name, carrying the id LookupNameId gives for that name's full length.
void HostObject::AddNamedCells(std::initializer_list<const char*> names) {
    for (const char* name : names) cells.Append(new NamedCell(name, LookupNameId(name, std::char_traits<char>::length(name))));
}

// Linear search; nullptr when no member was added under the id.
BuiltinObject* HostObject::Member(int nameId) const {
    for (const auto& [id, member] : members_)
        if (id == nameId) return member;
    return nullptr;
}

// The tables are fixed: each kind looks a name up in them once (every global name a script uses
// that is built in is asked of the window).
std::optional<HostProperty> HostObject::DescribeProperty(int nameId) const {
    // known separates a name that was looked up and found unknown from one not yet looked up,
    // since both leave property empty.
    struct Answer {
        bool known = false;
        std::optional<HostProperty> property;
    };
    // One lazily allocated array per type id, shared by every host object of that kind and indexed
    // directly by name id, holding kNameCount answers.
    static std::array<std::unique_ptr<Answer[]>, kTypeIdCount> answers;
    const char* name = NameOf(nameId);
    const int typeId = TypeIdOf();
    // An id with no name gives nullopt, and a type id outside the cache range is described afresh
    // on every call without caching.
    if (!name || typeId < 0 || typeId >= kTypeIdCount) return name ? DescribeHostProperty(typeId, name) : std::nullopt;
    std::unique_ptr<Answer[]>& kind = answers[size_t(typeId)];
    if (!kind) kind = std::make_unique<Answer[]>(kNameCount);
    Answer& answer = kind[nameId];
    if (!answer.known) {
        answer.property = DescribeHostProperty(typeId, name);
        answer.known = true;
    }
    return answer.property;
}

std::string HostObject::ToText() const {
    // A location kind with host-supplied href text shows as that text; otherwise, or when href is
    // null, the base conversion applies.
    if (TypeIdOf() == 29)
        if (auto href = ReadHostText(handle_, kHref, 29)) return *href;
    return BuiltinObject::ToText();
}

bool HostObject::ElementName(std::string& name) {
    // Asks the host for the kElementNameQuery id; only a text answer counts, so a number or null
    // answer gives false and leaves name unchanged.
    ScriptValue* value = ReadHostProperty(handle_, kElementNameQuery, TypeIdOf());
    const bool text = value->IsString();  // the host answered with a text
    if (text) name = value->ToText();
    Discard(value);
    return text;
}

ScriptValue* HostObject::FixedValue(HostFixed fixed, int nameId) {
    switch (fixed) {
        // Self returns this object, as window and self do in the window table.
        case HostFixed::Self: return this;
        case HostFixed::Closed: {
            // Asks the host method 500 with no arguments; an answer of 0 reads as true, and a
            // missing hostMethod callback reads as null.
            const auto answer = CallHostMethod(handle_, 0, 500, nullptr);
            return answer ? Bool(answer->answer == 0) : Null();
        }
        case HostFixed::Length: {
            // Counts the cells of the kElements member, or 0 when the object has none.
            const ScriptObject* elements = Member(kElements);
            return NewNumber(elements ? static_cast<double>(elements->cells.Count()) : 0.0);
        }
        case HostFixed::Member:
            // Returns the member added under this same name id, or null when none was.
            if (BuiltinObject* member = Member(nameId)) return member;
            return Null();
        case HostFixed::Null:
        case HostFixed::None: break;
    }
    return Null();
}

ScriptValue* HostObject::GetByNameId(int id) {
    const auto property = DescribeProperty(id);
    // Names the kind does not describe fall back to the object's ordinary properties.
    if (!property) return BuiltinObject::GetByNameId(id);
    switch (property->source) {
        case HostSource::Fixed: return FixedValue(property->fixed, id);
        case HostSource::Native: return NativeById(property->nativeId);
        case HostSource::Object: {
            const auto read = Lib().callbacks.getObject;
            // A missing getObject callback, or a host answer that FromHost turns into nothing,
            // reads as null.
            ScriptValue* value = read ? FromHost(read(handle_, id, TypeIdOf())) : nullptr;
            return value ? value : Null();
        }
        case HostSource::Host: return ReadHostProperty(handle_, id, TypeIdOf());
    }
    return Null();
}

bool HostObject::PutByNameId(int id, ScriptValue* value, TokenCode op, ScriptValue*& result) {
    const auto property = DescribeProperty(id);
    // A false return means this object did not take the write: unknown names, read-only rows,
    // natives and fixed values all fall back to the caller.
    if (!property || !property->writable || property->source == HostSource::Native ||
        property->source == HostSource::Fixed)
        return false;
    const int typeId = TypeIdOf();
    std::string text;
    const char* textArgument = nullptr;
    ScriptValue* passed = nullptr;
    ScriptValue* handler = nullptr;
    // Object rows pass the value itself to the host, with no text unless the location case below
    // adds one.
    if (property->source == HostSource::Object) {
        passed = value;
        // For handler names on the qualifying kinds, a function is copied into an
        // EventHandlerFunction bound to this object that shares and retains the original's scope;
        // a non-function value passes as nothing.
        if (IsEventHandlerProperty(typeId, NameOf(id))) {
            FunctionObject* function = value->AsFunction();
            if (function) {
                auto* copy = new EventHandlerFunction(0, function->definition, function->unit, this);
                copy->scope = function->scope;
                Retain(copy->scope);
                handler = copy;
            }
            passed = handler;
        }
        // Assigning location on a window or document also passes the value's text, so the host
        // receives both forms.
        if (id == kLocation && (typeId == kWindowType || typeId == kDocumentType)) {
            text = value->ToText();
            textArgument = text.c_str();
        }
    } else {
        // Host rows pass only the text of the value; the text string stays alive until the write
        // callback below returns.
        text = value->ToText();
        textArgument = text.c_str();
    }
    const auto write = Lib().callbacks.setProperty;
    // Without a setProperty callback the handler copy is discarded and the assignment yields null,
    // yet still counts as done.
    if (!write) {
        Discard(handler);
        result = Null();
        return true;
    }
    const char* answer = write(handle_, id, typeId, textArgument, ToHost(passed), op);
    // Object writes yield what was passed (the handler copy, the value, or nothing); host writes
    // yield the host's reply text as a new string, or null when it returns none.
    if (property->source == HostSource::Object) result = passed;
    else result = answer ? NewString(answer) : Null();
    return true;
}

// ---- the kinds with their own lookups ----

namespace {

class WindowObject : public HostObject {
public:
    explicit WindowObject(HostHandle handle) : HostObject(kWindowType, handle) {}

    // The document's elements, then the frames.
    ScriptValue* FindElement(const std::string& name, int nameId) override {
        LookupGuard guard(finding_);
        if (!guard.Entered()) return nullptr;
        const auto read = Lib().callbacks.getObject;
        if (!read) return nullptr;
        // The name "document" is not searched for inside the document, and "frames" is not
        // searched for inside the frames object.
        if (name != "document") {
            ScriptValue* document = FromHost(read(Handle(), kDocument, kWindowType));
            if (document && document->IsBuiltin())
                if (ScriptValue* found = static_cast<BuiltinObject*>(document)->FindElement(name, nameId)) return found;
        }
        if (name != "frames") {
            ScriptValue* frames = FromHost(read(Handle(), kFrames, kWindowType));
            if (frames && frames->IsObject()) return static_cast<ScriptObject*>(frames)->Get(name);
        }
        return nullptr;
    }

private:
    bool finding_ = false;
};

class DocumentObject : public HostObject {
public:
    // Holds one count on the window it was created under; forms_ and images_ already exist here
    // because default member initializers run before this body.
    DocumentObject(HostHandle handle, ScriptValue* window) : HostObject(kDocumentType, handle), window_(window) {
        Retain(window_);
        // One collection serves both embeds and plugins, so it is added, retained and later
        // released twice.
        auto* embeds = new HostCollection;
        AddMember(kAnchors, new HostCollection);
        AddMember(kApplets, new HostCollection);
        AddMember(kEmbeds, embeds);
        AddMember(kPlugins, embeds);
        AddMember(kForms, forms_);
        AddMember(kLinks, new HostCollection);
        AddMember(kImages, images_);
    }
    ~DocumentObject() override { Release(window_); }

    HostHandle WindowHandle() const override {
        // Uses the window's handle when the window is a built-in object, and the document's own
        // handle otherwise, including when it has no window.
        return window_ && window_->IsBuiltin() ? static_cast<BuiltinObject*>(window_)->Handle() : Handle();
    }

    // The forms, the images, then the elements of every form.
    ScriptValue* FindElement(const std::string& name, int) override {
        if (ScriptValue* found = forms_->FindMember(name)) return found;
        if (ScriptValue* found = images_->FindMember(name)) return found;
        // Each host object among the forms is asked for its elements member, which is searched by
        // key and then by element name.
        for (PropertyCell* cell = forms_->FirstCell(); cell; cell = cell->Next()) {
            if (!cell->value->IsHost()) continue;
            // the elements of a form are always a HostCollection
            if (auto* elements = static_cast<HostCollection*>(static_cast<HostObject*>(cell->value)->Member(kElements)))
                if (ScriptValue* found = elements->FindMember(name)) return found;
        }
        return nullptr;
    }

private:
    // Retained in the constructor and released in the destructor.
    ScriptValue* window_;  // counted
    HostCollection* forms_ = new HostCollection;
    // Images can be found by their name property as well as by element name; the other collections
    // here have no key.
    HostCollection* images_ = new HostCollection(kNameName);
};

// The element at a position, an elements group counting as its members in order (a group held in
// several cells counts once).
ScriptValue* ElementAt(ScriptObject& elements, uint32_t position) {
    // Remembers groups already expanded, so a group appearing in several cells uses up positions
    // only once.
    std::vector<ScriptValue*> groupsSeen;
    for (PropertyCell* cell = elements.FirstCell(); cell; cell = cell->Next()) {
        ScriptValue* element = cell->value;
        const bool group = element->IsHost() && static_cast<HostObject*>(element)->TypeIdOf() == kGroupType;
        if (!group) {
            // Compares before decrementing: with cells A, a group of x and y, then B, position 2
            // passes A (2 to 1) and x (1 to 0) and returns y, while position 3 returns B.
            if (position-- == 0) return element;
            continue;
        }
        if (std::find(groupsSeen.begin(), groupsSeen.end(), element) != groupsSeen.end()) continue;
        groupsSeen.push_back(element);
        BuiltinObject* members = static_cast<HostObject*>(element)->Member(kElements);
        // A group without an elements member adds no positions.
        for (PropertyCell* m = members ? members->FirstCell() : nullptr; m; m = m->Next())
            if (position-- == 0) return m->value;
    }
    return nullptr;
}

// Forms and selects: digit names index their elements or options, other names find them by name.
class ContainerObject : public HostObject {
public:
    ContainerObject(int typeId, HostHandle handle, int membersNameId)
        : HostObject(typeId, handle), membersNameId_(membersNameId) {
        // The constructor always adds the members collection, so FindElement can use it without a
        // null check.
        AddMember(membersNameId, new HostCollection);
    }

    ScriptValue* FindElement(const std::string& name, int nameId) override {
        BuiltinObject* members = Member(membersNameId_);
        uint32_t position = 0;
        // A name DigitName rejects is matched by key and element name; a digit name on kind 10
        // counts positions with groups expanded, and on other kinds reads the array index
        // directly.
        if (!DigitName(name, position)) return members->FindElement(name, nameId);
        if (TypeIdOf() == 10) return ElementAt(*members, position);
        return members->Get(name);
    }

private:
    int membersNameId_;
};

class NavigatorObject : public HostObject {
public:
    explicit NavigatorObject(HostHandle handle) : HostObject(31, handle) {
        // MIME types are keyed by their type property and plugins by their name, and only the
        // plugins collection answers refresh.
        AddMember(kMimeTypes, new HostCollection(kType));
        AddMember(kPlugins, new HostCollection(kNameName, true));
        AddNamedCells({"userAgent", "appCodeName", "appVersion", "appName", "plugins", "mimeTypes", "javaEnabled",
                       "taintEnabled"});
    }
};

class PluginObject : public HostObject {
public:
    explicit PluginObject(HostHandle handle) : HostObject(32, handle) {
        AddMember(kMimeTypes, new HostCollection);
        AddNamedCells({"name", "filename", "description"});
    }

    // length and digit names belong to the plugin's MIME types.
    ScriptValue* Get(const std::string& name) override {
        // Reads these names from the mimeTypes member, which the constructor always adds.
        if (name == "length" || IsDigitsOnly(name)) return Member(kMimeTypes)->Get(name);
        return HostObject::Get(name);
    }
};

class MimeTypeObject : public HostObject {
public:
    // The low 16 bits of the handle identify the MIME type and the bits above them the plugin:
    // 0x30005 gives MIME type 5 and plugin 3, and a negative handle adds no enabledPlugin.
    explicit MimeTypeObject(HostHandle handle) : HostObject(30, handle & 0xFFFF) {
        if (handle >= 0) AddMember(kEnabledPlugin, new PluginObject(handle >> 16));
    }
};

// Elements of one name, such as a radio group.
class ElementsGroup : public HostObject {
public:
    explicit ElementsGroup(HostHandle handle) : HostObject(kGroupType, handle) {
        AddMember(kElements, new HostCollection);
    }

    ScriptValue* Get(const std::string& name) override {
        ScriptObject* members = Member(kElements);
        // Digit names index members, length counts member cells, and name is read from the first
        // member under the guard, so a group that contains itself gives nullptr instead of
        // recursing.
        if (IsDigitsOnly(name)) return members->Get(name);
        if (name == "length") return NewNumber(static_cast<double>(members->cells.Count()));
        if (name == "name") {
            LookupGuard guard(delegating_);
            PropertyCell* first = members->FirstCell();
            if (!guard.Entered() || !first || !first->value->IsObject()) return nullptr;
            return static_cast<ScriptObject*>(first->value)->Get(name);
        }
        return HostObject::Get(name);
    }

    ScriptValue* GetByNameId(int id) override {
        // Names this kind describes go to HostObject; any other name is read from the group's
        // member only when it has exactly one, and gives nullptr otherwise or on re-entry.
        if (DescribeProperty(id)) return HostObject::GetByNameId(id);
        LookupGuard guard(delegating_);
        ScriptObject* only = guard.Entered() ? OnlyMember() : nullptr;
        return only ? only->Get(NameOf(id)) : nullptr;
    }

    bool PutByNameId(int id, ScriptValue* value, TokenCode op, ScriptValue*& result) override {
        // Writes follow the same rule: described names go to HostObject, and others are put on the
        // single member, or refused with false when the group has none, several, or is already
        // delegating.
        if (DescribeProperty(id)) return HostObject::PutByNameId(id, value, op, result);
        LookupGuard guard(delegating_);
        ScriptObject* only = guard.Entered() ? OnlyMember() : nullptr;
        if (!only) return false;
        // The last argument of Put is whether the operator is a plain assignment.
        result = only->Put(NameOf(id), value, op, op == TokAssign);
        return true;
    }

private:
    ScriptObject* OnlyMember() const {
        ScriptObject* members = Member(kElements);
        PropertyCell* first = members->FirstCell();
        // Nullptr unless the group holds exactly one cell and its value is an object.
        if (!first || first->Next() || !first->value->IsObject()) return nullptr;
        return static_cast<ScriptObject*>(first->value);
    }

    bool delegating_ = false;  // a group that holds itself, or groups holding each other, end here
};

}  // namespace

// Returns nullptr for an unknown type id; parent is used only for a document, as its window.
ScriptValue* CreateHostObject(int typeId, HostHandle handle, ScriptValue* parent) {
    switch (typeId) {
        case kWindowType: return new WindowObject(handle);
        case kDocumentType: return new DocumentObject(handle, parent);
        // A plain collection has no key property and no refresh name.
        case kCollectionType: return new HostCollection;
        case 10: return new ContainerObject(typeId, handle, kElements);
        case 18: return new ContainerObject(typeId, handle, kOptions);
        case 30: return new MimeTypeObject(handle);
        case 31: return new NavigatorObject(handle);
        case 32: return new PluginObject(handle);
        case kGroupType: return new ElementsGroup(handle);
        // These kinds need no lookups beyond their name tables, so they use the base class.
        case 11: case 12: case 14: case 15: case 16: case 17: case 19: case 20: case 21: case 22:
        case 26: case 27: case 28: case 29:
            return new HostObject(typeId, handle);
        default: return nullptr;
    }
}

}  // namespace qvn
