#pragma once

// Opens the shared library of a plug-in.

namespace vif {

// dlopen() for a plug-in library. When the leak checker is linked in (the
// sanitizer builds) the library stays mapped after dlclose(): leaks are
// reported when the process ends, and only while the plug-in's code is still
// in memory can a report name the plug-in as the place of the allocation;
// after unmapping, its addresses would be charged to whatever is mapped near
// them, our own program included.
void* OpenPluginLibrary(const char* path);

}  // namespace vif
