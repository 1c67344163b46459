#include "lagmonitor/core/coder_decoder.h"

#include <utility>

#include "lagmonitor/core/rtl_random.h"
#include "lagmonitor/core/scramble_settings.h"

namespace lagmonitor {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The key stream: one table byte and the running state per position.
class KeyStream {
public:
    explicit KeyStream(const std::string& table)
        : table_(table)
    {
    }

    // The byte to XOR with the current position's data byte; advances the stream.
    std::uint8_t Next()
    {
        const auto k = static_cast<std::uint8_t>(table_[index_]);
        const auto s = static_cast<std::uint8_t>(state_ >> 16);
        state_ = (state_ + k) * ScrambleMultiplier + ScrambleAddend;
        if (++index_ == table_.size())
            index_ = 0;
        return static_cast<std::uint8_t>(k ^ s);
    }

private:
    const std::string& table_;
    std::uint64_t state_ = ScrambleStartValue;
    std::size_t index_ = 0;
};

void AppendHex(std::uint8_t b, std::string& out)
{
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

bool IsAsciiAlnum(std::uint8_t b)
{
    if (b >= 'a' && b <= 'z')
        b = static_cast<std::uint8_t>(b - 'a' + 'A');
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z');
}

int HexDigitValue(char c)
{
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        u = static_cast<unsigned char>(u - 'a' + 'A');
    return u <= '9' ? u - 48 : u - 55;
}

// Builds the table when the program starts, before any window exists.
[[maybe_unused]] const std::string& kTableAtStart = ScrambleTable();

} // namespace

const std::string& ScrambleTable()
{
    static const std::string table = BuildScrambleTable(ScrambleSeed);
    return table;
}

std::string BuildScrambleTable(std::uint32_t seed)
{
    std::string table;
    table.reserve(kScrambleTableSize);
    rtl::RandSeed = seed;
    for (int run = 0; run < 256; ++run) {
        for (int b = 1; b <= 255; ++b)
            table += static_cast<char>(b);
    }
    for (std::size_t i = 0; i < kScrambleTableSize; ++i) {
        const std::size_t p = rtl::Random(static_cast<std::uint32_t>(kScrambleTableSize));
        std::swap(table[i], table[p]);
    }
    rtl::Randomize();
    return table;
}

void ScrambleText(std::string_view data, bool encode, std::uint8_t form, std::string& result)
{
    if (encode) {
        result = ScrambleEncode(data, form);
        return;
    }
    switch (form) {
    case 0:
        result = ScrambleDecode(PercentDecode(data));
        break;
    case 1:
        result = ScrambleDecode(HexDecode(data));
        break;
    case 2:
        result = ScrambleDecode(data);
        break;
    default:
        break;
    }
}

std::string ScrambleEncode(std::string_view data, std::uint8_t form)
{
    std::string result;
    if (form > 2)
        return result;
    result.reserve(form == 2 ? data.size() : data.size() * 3);
    KeyStream keys(ScrambleTable());
    for (const char ch : data) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(ch) ^ keys.Next());
        if (form == 2) {
            result += static_cast<char>(c);
        } else if (form == 1 || !IsAsciiAlnum(c)) {
            if (form == 0)
                result += '%';
            AppendHex(c, result);
        } else {
            result += static_cast<char>(c);
        }
    }
    return result;
}

std::string ScrambleDecode(std::string_view raw)
{
    std::string result;
    result.reserve(raw.size());
    KeyStream keys(ScrambleTable());
    for (const char ch : raw) {
        result += static_cast<char>(static_cast<std::uint8_t>(ch) ^ keys.Next());
    }
    return result;
}

std::string EscapeByte(std::uint8_t b)
{
    if (IsAsciiAlnum(b))
        return std::string(1, static_cast<char>(b));
    std::string result = "%";
    AppendHex(b, result);
    return result;
}

std::string ByteHex(std::uint8_t b)
{
    std::string result;
    AppendHex(b, result);
    return result;
}

std::string PercentDecode(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%' && i + 3 <= text.size()) {
            result += static_cast<char>(HexPairValue(text[i + 1], text[i + 2]));
            i += 3;
        } else {
            result += text[i];
            ++i;
        }
    }
    return result;
}

std::string HexDecode(std::string_view text)
{
    std::string result;
    result.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        result += static_cast<char>(HexPairValue(text[i], text[i + 1]));
    }
    return result;
}

std::uint8_t HexPairValue(char high, char low)
{
    return static_cast<std::uint8_t>((16 * HexDigitValue(high) + HexDigitValue(low)) & 0xFF);
}

} // namespace lagmonitor
