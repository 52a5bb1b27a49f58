// The host object model: script objects bound to the host's window, document, forms, elements,
// images, links, location, history, navigator, plugins and MIME types. The library knows per kind
// which built-in names exist and how they are read and written; the values themselves are the host's
// and are reached through the callbacks with the object's handle, the NameId and the TypeId.
#pragma once

#include "Objects.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace qvn {

// Where a described property's value comes from.
enum class HostSource {
    Fixed,   // a value the library holds (see HostFixed)
    Native,  // a native method or constructor
    Object,  // served by the object callback
    Host,    // served by the property callback
};

// The fixed values.
enum class HostFixed {
    None,
    Null,    // sun, java, netscape, Packages
    Self,    // window.self, window.window
    Closed,  // window.closed: asks the host with native id 500
    Length,  // form.length: the number of elements
    Member,  // a collection or object the host object keeps under that name
};

struct HostProperty {
    HostSource source;
    bool writable;
    int nativeId;  // for HostSource::Native
    HostFixed fixed;
};

// What a host method call answered; the out words start at 0.
struct HostAnswer {
    intptr_t answer = 0;
    intptr_t out1 = 0;
    intptr_t out2 = 0;
};

// Calls the host method callback; none without a callback. The modal flag is set during modal calls.
std::optional<HostAnswer> CallHostMethod(HostHandle handle, HostHandle second, int nativeId,
                                         ScriptObject* arguments, bool modal = false);

// A value the host handed back as a word, or null.
ScriptValue* HostValue(intptr_t word);

// A collection of host objects (forms, elements, images, options, plugins ...). Members are found by
// index, by their element name, and in keyed collections by one host property.
class HostCollection : public ArrayObject {
public:
    explicit HostCollection(int keyNameId = -1, bool pluginRefresh = false);

    ScriptValue* Get(const std::string& name) override;
    ScriptValue* GetByNameId(int id) override;
    ScriptValue* FindElement(const std::string& name, int nameId) override;
    // A member by its key or element name only, without the collection's own names (length, join ...).
    ScriptValue* FindMember(const std::string& name);

private:
    ScriptValue* KeyedMember(const std::string& name) const;

    int keyNameId_;       // the host property members are keyed by, or -1
    bool pluginRefresh_;  // the navigator's plugins answer refresh
};

class HostObject : public BuiltinObject {
public:
    HostObject(int typeId, HostHandle handle);
    ~HostObject() override;

    bool IsHost() const override { return true; }
    HostHandle Handle() const override { return handle_; }
    std::string ToText() const override;
    ScriptValue* GetByNameId(int id) override;
    bool PutByNameId(int id, ScriptValue* value, TokenCode op, ScriptValue*& result) override;
    bool ElementName(std::string& name) override;

    std::optional<HostProperty> DescribeProperty(int nameId) const;
    // The handle of the window the object belongs to (a document's window), else its own.
    virtual HostHandle WindowHandle() const { return handle_; }
    // The collection or object kept under a name id, or null.
    BuiltinObject* Member(int nameId) const;

protected:
    void AddMember(int nameId, BuiltinObject* member);
    void AddNamedCells(std::initializer_list<const char*> names);

private:
    ScriptValue* FixedValue(HostFixed fixed, int nameId);

    HostHandle handle_;
    std::vector<std::pair<int, BuiltinObject*>> members_;  // counted
};

}  // namespace qvn
