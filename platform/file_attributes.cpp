/*
 * Maps DOS attributes to a hexadecimal text in an extended attribute: reading combines that stored
 * value with what stat says of write permission and folders, writing stores the value without the
 * folder bit.
 */
#include "platform/file_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <charconv>
#include <cstdio>
#include <string>

namespace platform {
namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";

// Wine and Samba write the attributes as a hexadecimal text such as "0x22";
// Samba appends a binary block after a zero byte, which is ignored here.
std::optional<std::uint32_t> ReadStoredAttributes(const std::filesystem::path& path)
{
    char buffer[256];
    // One byte is kept free for the terminating zero.
    const ssize_t length = getxattr(path.c_str(), kAttributeName, buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::nullopt;
    buffer[length] = '\0';
    // Built from the C string, the view ends at the first zero byte, which drops Samba's binary
    // tail.
    std::string_view text(buffer);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // end equal to the start means no hex digit at all, as with an empty value.
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::uint32_t> GetFileAttributes(const std::filesystem::path& path)
{
    struct stat info { };
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    const bool isFolder = S_ISDIR(info.st_mode);
    std::uint32_t attributes = 0;
    if (const auto stored = ReadStoredAttributes(path)) {
        // The stored folder bit is dropped, so only stat decides it.
        attributes = *stored & ~static_cast<std::uint32_t>(AttrDirectory);
    } else if (!isFolder) {
        attributes = AttrArchive;
    }
    // The owner's write bit adds read-only on top of any stored value; a stored read-only bit is
    // kept even on a writable file.
    if ((info.st_mode & S_IWUSR) == 0)
        attributes |= AttrReadOnly;
    if (isFolder)
        attributes |= AttrDirectory;
    return attributes;
}

bool SetFileAttributes(const std::filesystem::path& path, std::uint32_t attributes)
{
    char text[16];
    // 16 bytes hold "0x", up to eight hex digits and the terminator.
    const int length
        = std::snprintf(text, sizeof text, "0x%x", attributes & ~static_cast<std::uint32_t>(AttrDirectory));
    // Flag 0 creates the attribute or replaces an existing one.
    return setxattr(path.c_str(), kAttributeName, text, static_cast<size_t>(length), 0) == 0;
}

} // namespace platform
