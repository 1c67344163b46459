/*
 * Base64 and MD5 over OpenSSL's EVP functions. Encoding sizes the output before the one-shot
 * EVP_EncodeBlock call. Decoding first checks that the text has the strict form the encoder
 * writes, then lets EVP_DecodeBlock decode it and trims the zero bytes that call counts for the
 * filling. Md5 hashes in one call, while Md5Hasher keeps a digest context from construction to
 * destruction and takes Update calls before one Final. Every OpenSSL failure throws
 * std::runtime_error.
 */
#include "platform/codec.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform::codec {

std::string Base64Encode(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    // Four characters for every started group of three bytes, plus the zero
    // that EVP_EncodeBlock always writes.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // The count written leaves out the trailing zero, so the resize drops it; for example, 5 bytes
    // get a 9-byte buffer and end as 8 characters.
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text)
{
    if (text.empty())
        return std::string();
    if (text.size() % 4 != 0)
        return std::nullopt;
    // EVP_DecodeBlock skips leading blanks and trailing blanks; a line of ours
    // has none, so a text holding them is not one of ours.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alphabet
            = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        // An "=" is allowed only in the last two places, and in the second-to-last only when the
        // last is "=" too: "QQ==" passes, "QQ=A" fails.
        const bool filling = c == '=' && i >= text.size() - 2 && (i == text.size() - 1 || text.back() == '=');
        if (!alphabet && !filling)
            return std::nullopt;
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the filling as zero bytes.
    std::size_t length = static_cast<std::size_t>(decoded);
    if (text.back() == '=')
        --length;
    // Worked example: "QQ==" decodes to a count of 3, minus 2 for the two filling characters,
    // leaving 1 byte.
    if (text[text.size() - 2] == '=')
        --length;
    bytes.resize(length);
    return bytes;
}

Md5Digest Md5(std::string_view bytes)
{
    Md5Digest digest {};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1
        || length != digest.size())
        throw std::runtime_error("MD5 digest failed");
    return digest;
}

Md5Hasher::Md5Hasher()
    : context_(EVP_MD_CTX_new())
{
    // The context is freed here because a constructor that throws never runs the destructor.
    if (!context_ || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
        throw std::runtime_error("MD5 digest failed");
    }
}

Md5Hasher::~Md5Hasher()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

void Md5Hasher::Update(std::string_view bytes)
{
    if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("MD5 digest failed");
}

Md5Digest Md5Hasher::Final()
{
    Md5Digest digest {};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("MD5 digest failed");
    return digest;
}

} // namespace platform::codec
