/*
 * Holds the sixteen IRC colours and turns colour values into IRC colour codes. ColorOfPosition
 * maps a colour box's selected position to its platform value through ColorValue.
 * IrcColorCodes::Update maps those six values back to two-digit codes by comparing their decimal
 * text with each table row.
 */
#include "botpanel/irc_colors.h"

namespace botpanel {

const std::array<IrcColor, kIrcColorCount>& IrcColorTable()
{
    // "Blue" is 160 blue, not 128; "Lightblue" is pure blue.
    static constexpr std::array<IrcColor, kIrcColorCount> table { {
        { "White", 255, 255, 255, "16777215", "00" },
        { "Black", 0, 0, 0, "0", "01" },
        { "Blue", 0, 0, 160, "10485760", "02" },
        { "Green", 0, 128, 0, "32768", "03" },
        { "Lightred", 255, 0, 0, "255", "04" },
        { "Brown", 128, 0, 0, "128", "05" },
        { "Purple", 128, 0, 128, "8388736", "06" },
        { "Orange", 255, 128, 0, "33023", "07" },
        { "Yellow", 255, 255, 0, "65535", "08" },
        { "Lightgreen", 0, 255, 0, "65280", "09" },
        { "Cyan", 0, 128, 128, "8421376", "10" },
        { "Lightcyan", 128, 255, 255, "16777088", "11" },
        { "Lightblue", 0, 0, 255, "16711680", "12" },
        { "Pink", 255, 0, 255, "16711935", "13" },
        { "Grey", 128, 128, 128, "8421504", "14" },
        { "Lightgrey", 192, 192, 192, "12632256", "15" },
    } };
    return table;
}

std::int32_t ColorValue(const IrcColor& color)
{
    // Worked number: Blue gives 0 + 256 x 0 + 65536 x 160 = 10485760, the row's decimalText.
    return color.red + 256 * color.green + 65536 * color.blue;
}

std::int32_t ColorOfPosition(int position)
{
    // A negative position or one of 16 or more is outside the table.
    if (position < 0 || position >= static_cast<int>(kIrcColorCount))
        return kNoSelectionColor;
    return ColorValue(IrcColorTable()[static_cast<std::size_t>(position)]);
}

void IrcColorCodes::Update(const std::array<std::int32_t, kColorBoxCount>& colors)
{
    for (std::size_t box = 0; box < kColorBoxCount; ++box) {
        const std::string text = std::to_string(colors[box]);
        for (const IrcColor& row : IrcColorTable()) {
            // The first matching row wins. Without a match, codes_[box] keeps its earlier value.
            // kNoSelectionColor's text "-16777216" matches no row.
            if (text == row.decimalText) {
                codes_[box] = std::string(row.code);
                break;
            }
        }
    }
}

} // namespace botpanel
