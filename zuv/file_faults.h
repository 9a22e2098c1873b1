// A seam in file access: tests make a chosen file call fail with a chosen errno.
//
// Every call of the file layer (input_file.cpp, output_file.cpp) asks InjectedFault() first. In normal
// runs no injector is set and the check is one load of a null function pointer.
#pragma once

#include <filesystem>
#include <functional>

namespace zuv {

enum class FileCall { OpenPackage, ReadPackage, CreateOutput, WriteOutput, CommitOutput };

// Returns an errno to fail the call with, or 0 to let it run.
using FaultInjector = std::function<int(FileCall call, const std::filesystem::path& path)>;

// Installs an injector for the current process (pass {} to remove it). Not for production use.
void SetFaultInjector(FaultInjector injector);

int InjectedFault(FileCall call, const std::filesystem::path& path);

}  // namespace zuv
