#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace platform {

// INI ("profile") files. Section and key names compare ignoring ASCII case;
// the empty section name addresses the keys above the first section header.
// Lines end in CR LF, LF or a CR alone. A section header is a line whose
// first non-blank character is "[" and that holds a "]" after it: the name
// lies between the "[" and the line's last "]", without blanks around it. A
// line that opens a bracket it never closes is no header, so the keys after
// it stay in the section before, as Wine reads them.
//
// No section name, key or value written holds a CR or an LF: a writer that
// is given one refuses it and writes nothing, for the break would make keys
// of the text's later lines.

// An INI file's content, parsed once: a reader of many keys, or a writer of
// many, goes through the file once, whatever its size. Every answer is the
// one that a call of the per-key functions below would give at that point.
class Profile {
public:
    explicit Profile(std::string content = {});

    // The file's profile: an empty one for a file that is not there. A file
    // that is there but cannot be read (a folder, a FIFO or device, no read
    // permission, a read error) gives none and the reason in `error`
    // (cleared otherwise).
    static std::optional<Profile> Read(const std::filesystem::path& file, std::error_code& error);

    // The value of `key` in `section`, whole, with the blanks around it
    // dropped and so is one pair of quotes that encloses it; none when the
    // section or the key is missing. The view lasts until the next Set.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // The value cut to bufferSize - 1 bytes; the default (cut the same way)
    // when the section or the key is missing.
    std::string Get(
        std::string_view section, std::string_view key, std::string_view defaultValue, std::size_t bufferSize) const;

    // Sets `key` in `section` to `value`, written exactly: a missing section
    // or key is added, every other line stays as it was, and so do the line
    // ends (CR LF for a new file). False, with nothing changed, when the
    // section name, the key or the value holds a CR or an LF.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // The content with every Set made.
    std::string Bytes() const;

private:
    // A key's line: one of the file, or one a Set added.
    struct Line {
        std::size_t begin; // where it starts in the content; kAdded for an added line
        std::size_t length; // the length of its text in the content
        std::optional<std::string> text; // its text once a Set made or changed it
    };
    struct Section {
        // "[name]" of a section a Set added; empty for the file's own.
        std::string header;
        // Where added keys go: after the section's last non-blank line.
        std::size_t insertAt = 0;
        // Lines a Set added to the section, in order.
        std::vector<std::size_t> added;
        // The first line of each key, by its name in lower case.
        std::unordered_map<std::string, std::size_t> keys;
    };

    void Parse();
    std::string_view TextOf(const Line& line) const;
    std::optional<std::size_t> FindSection(std::string_view name) const;
    const Line* FindLine(std::string_view section, std::string_view key) const;

    std::string content_;
    // The end of new lines: the file's own, CR LF for a file without one.
    std::string lineEnd_;
    std::vector<Line> lines_;
    // The keys above the first header first, then each section in file order,
    // then the sections a Set added.
    std::vector<Section> sections_;
    // The first section of each name, in lower case.
    std::unordered_map<std::string, std::size_t> sectionIndex_;
};

// One key per call, the file opened and closed each time.

// The value of `key` in `section`, cut to bufferSize - 1 characters; the
// default (cut the same way) when the file, the section or the key is missing.
// Blanks around the value are dropped, and so is one pair of quotes that
// encloses it. A file that is there but cannot be read (a folder, a FIFO or
// device, no read permission, a read error) gives the default too, and the
// reason in `error` (cleared otherwise), for the caller to report as it
// reports a failed write.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
    std::size_t bufferSize, const std::filesystem::path& file, std::error_code& error);

// The same for a caller that reports no failure: a file that cannot be read
// gives the default, as on Windows.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
    std::size_t bufferSize, const std::filesystem::path& file);

// Sets `key` in `section` to `value`, as Profile::Set does. The file is
// replaced as a whole (platform/file_replace.h): a failed write leaves it as
// it was. False when the file cannot be read or written, or when a name or
// the value holds a line break.
bool WritePrivateProfileString(
    std::string_view section, std::string_view key, std::string_view value, const std::filesystem::path& file);

// One key of several written together.
struct ProfileWrite {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// Sets the keys in order, giving the bytes that as many calls of
// WritePrivateProfileString would, but reads and writes the file once: every
// key is written or none. The error tells why not (empty on success):
// invalid_argument when a name or a value holds a line break.
std::error_code WritePrivateProfileStrings(const std::filesystem::path& file, std::span<const ProfileWrite> writes);

} // namespace platform
