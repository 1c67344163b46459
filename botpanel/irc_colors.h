#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace botpanel {

// One of the sixteen IRC colours: its position in a colour box is its IRC
// colour number.
struct IrcColor {
    std::string_view text;
    int red;
    int green;
    int blue;
    // The colour value written in decimal, the form the colour-code step
    // compares.
    std::string_view decimalText;
    // The two-digit IRC colour number.
    std::string_view code;
};

inline constexpr std::size_t kIrcColorCount = 16;
inline constexpr std::size_t kColorBoxCount = 6;

// The sixteen colours in IRC number order, the list of every colour box.
const std::array<IrcColor, kIrcColorCount>& IrcColorTable();

// The platform colour number: red + 256 x green + 65536 x blue.
std::int32_t ColorValue(const IrcColor& color);

// What a colour box without a selection reports as its colour: only the top
// byte of the 32-bit value set. Its decimal text matches no colour.
inline constexpr std::int32_t kNoSelectionColor = -16777216;

// The colour of a box's selected position, or kNoSelectionColor for a
// position outside the list.
std::int32_t ColorOfPosition(int position);

// The IRC colour codes last worked out for the six colour boxes
// (foreground and background of General, Host and Client). A box whose
// colour matches no table row keeps the code of the last start at which it
// had one; before that its code is empty.
class IrcColorCodes {
public:
    // The colour-code step: each box's colour value, compared as decimal
    // text with the table's colours.
    void Update(const std::array<std::int32_t, kColorBoxCount>& colors);

    const std::string& Code(std::size_t box) const { return codes_[box]; }

    // Foreground number, comma, background number.
    std::string GeneralPair() const { return Pair(0); }
    std::string HostPair() const { return Pair(2); }
    std::string ClientPair() const { return Pair(4); }

private:
    std::string Pair(std::size_t foreground) const { return codes_[foreground] + "," + codes_[foreground + 1]; }

    std::array<std::string, kColorBoxCount> codes_;
};

} // namespace botpanel
