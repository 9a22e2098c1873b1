// A seam in the native file layer through which tests make a chosen file call fail.
//
// Only test builds of the library (ZUV_FILE_FAULTS defined, target zuv_engine_with_faults) ask an
// injector, which the tests' support library provides. In the product the check is a constant false
// that the compiler removes: there is no hook to reach and no global state.
#pragma once

#include <filesystem>

namespace zuv::native {

// Every call of the native layer that can fail.
enum class FileCall {
    OpenPackage,   // opening the package for reading
    ReadPackage,   // a positioned read of the package
    InspectPath,   // what stands at a path (a folder, a link, nothing)
    MakeFolder,    // making one folder
    CreateOutput,  // creating a temporary output file
    WriteOutput,   // writing to it
    CloseOutput,   // closing it once written
    RenameOutput,  // putting it at its path
};

#ifdef ZUV_FILE_FAULTS
// The errno (or Windows error code) to fail the call with, or 0 to let it run. `path` is empty for
// calls on an open file.
int InjectedFault(FileCall call, const std::filesystem::path& path);

inline bool FaultInjected(FileCall call, const std::filesystem::path& path, int& osError) {
    int fault = InjectedFault(call, path);
    if (fault != 0) osError = fault;
    return fault != 0;
}
#else
constexpr bool FaultInjected(FileCall, const std::filesystem::path&, int&) { return false; }
#endif

}  // namespace zuv::native
