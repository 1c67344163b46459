#include "replay/viewer/playa.h"

#include <filesystem>
#include <system_error>

#include "platform/file_attributes.h"

namespace {

constexpr const char* kDemoName = "Match.f07d";
constexpr const char* kTempName = "temp.f07d";
constexpr const char* kCopyName = ".Match.f07d.copy";

// Copies through a file beside the target and renames it into place, so a
// copy that fails half-way leaves "Match.f07d" as it was.
void copy_over_demo()
{
    std::error_code error;
    std::filesystem::copy_file(kTempName, kCopyName, std::filesystem::copy_options::overwrite_existing, error);
    if (!error)
        std::filesystem::rename(kCopyName, kDemoName, error);
    if (error)
        std::filesystem::remove(kCopyName, error);
}

} // namespace

std::FILE* open_demo()
{
    std::FILE* file = std::fopen(kDemoName, "r+b");
    // Nothing is ever written to the demo; a demo that may only be read is
    // replayed all the same.
    if (file == nullptr)
        file = std::fopen(kDemoName, "rb");
    return file;
}

void refresh_demo()
{
    if (demo != nullptr) {
        position = std::ftell(demo);
        std::fclose(demo);
        demo = nullptr;
    }
    // A temp file with the archive attribute alone is one that a recorder is
    // writing (or has written); it is marked hidden while it is copied.
    if (platform::GetFileAttributes(kTempName) == std::optional<std::uint32_t>(platform::AttrArchive)) {
        platform::SetFileAttributes(kTempName, platform::AttrArchive | platform::AttrHidden);
        copy_over_demo();
        platform::SetFileAttributes(kTempName, platform::AttrArchive);
    }
    demo = open_demo();
    if (demo != nullptr)
        std::fseek(demo, position, SEEK_SET);
}
