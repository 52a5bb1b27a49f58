// The host object model: which built-in names each kind of host object knows, and how they are
// read and written (fixed values the library holds, native methods, or values the host serves).
#pragma once

#include <optional>
#include <string_view>

namespace qvnjs {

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

// The description of a built-in name for a host object kind, or none when the kind does not know it.
std::optional<HostProperty> DescribeHostProperty(int typeId, std::string_view name);

// Element, image and link kinds pass functions assigned to their event names as new handlers.
bool IsEventHandlerProperty(int typeId, std::string_view name);

}  // namespace qvnjs
