// Wildcard matching of file names as kv.fs.findFirst walks them. Matching is done here rather
// than by the system so that a pattern means the same on every system and never matches a
// name through its 8.3 short form ("*.htm" finding "page.html").
#pragma once

#include <string_view>

namespace kvrt {

// '*' matches any run of characters, '?' exactly one; "*.*" matches every name, with or
// without a dot, as it always has on Windows. Characters are UTF-8 code points compared
// exactly; callers fold case first where names compare without it.
bool WildcardMatches(std::string_view pattern, std::string_view name);

}  // namespace kvrt
