#include "app/win32/file_type_facts.h"

#include <windows.h>

#include <shlwapi.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/win32/text_conversion.h"

namespace zuv::app {

namespace {

// One string of the association of `extension` for its default verb; nullopt where it has none. An
// unknown type fails, rather than answer for the "Unknown" type that offers a choice of programs.
std::optional<std::wstring> Association(ASSOCSTR what, const std::wstring& extension) {
    constexpr ASSOCF flags = ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE;
    DWORD size = 0;
    const HRESULT sized = ::AssocQueryStringW(flags, what, extension.c_str(), nullptr, nullptr, &size);
    if ((sized != S_OK && sized != S_FALSE) || size == 0) return std::nullopt;
    std::wstring text(size, L'\0');
    if (::AssocQueryStringW(flags, what, extension.c_str(), nullptr, text.data(), &size) != S_OK) return std::nullopt;
    text.resize(size > 0 ? size - 1 : 0);
    return text;
}

}  // namespace

FileTypeFacts AssociationTypeFacts(const std::filesystem::path& file) {
    FileTypeFacts facts;
    facts.system = OpeningSystem::Windows;
    if (const wchar_t* pathext = ::_wgetenv(L"PATHEXT")) facts.pathext = WideToUtf8(pathext);
    // Windows types a file by its extension alone; one without has no type.
    const std::wstring extension = file.extension().wstring();
    if (extension.empty() || extension == L".") return facts;
    const std::optional<std::wstring> command = Association(ASSOCSTR_COMMAND, extension);
    const std::optional<std::wstring> program = Association(ASSOCSTR_EXECUTABLE, extension);
    facts.typed = command || program || Association(ASSOCSTR_FRIENDLYDOCNAME, extension);
    if (command) facts.openCommand = WideToUtf8(*command);
    if (program) facts.openProgram = WideToUtf8(*program);
    return facts;
}

}  // namespace zuv::app
