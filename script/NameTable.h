// The 212 built-in names; a NameId is the index of a name. Hosts receive the same numbers.
#pragma once
#include <cstddef>

namespace qvn {

constexpr int kNameCount = 212;

int HashName(const char* text, size_t len);
int LookupNameId(const char* text, size_t len);  // -1 when the name is not built in
const char* NameOf(int id);                      // null outside 0..211

}  // namespace qvn
