// Functions of a shared library opened while the program runs, for a
// library that only one rarely used feature needs: linked in, it would be
// loaded at every start.
#pragma once

namespace jubilot::platform {

// The address of the function `name` of the library `soname` (opened on the
// first call for it and kept open to the end of the run); nullptr when the
// library cannot be opened or has no such function.
void* sharedLibraryFunction(const char* soname, const char* name);

}  // namespace jubilot::platform
