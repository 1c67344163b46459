#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::codec {

// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" filling), one line without
// breaks; an empty input gives an empty text.
std::string Base64Encode(std::string_view bytes);

// The bytes of a Base64 text as Base64Encode writes it; none when the text is
// not such a text (wrong length, a character outside the alphabet, misplaced
// filling).
std::optional<std::string> Base64Decode(std::string_view text);

using Md5Digest = std::array<std::uint8_t, 16>;

// The MD5 digest of the bytes.
Md5Digest Md5(std::string_view bytes);

// An MD5 digest of bytes given piece by piece, for files too large to hold.
class Md5Hasher {
public:
    Md5Hasher();
    ~Md5Hasher();
    Md5Hasher(const Md5Hasher&) = delete;
    Md5Hasher& operator=(const Md5Hasher&) = delete;

    void Update(std::string_view bytes);
    // The digest of everything given so far; the hasher is spent afterwards.
    Md5Digest Final();

private:
    void* context_; // the library's digest context
};

} // namespace platform::codec
