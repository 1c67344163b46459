#include "common/window_classes.h"

#include "platform/ascii_text.h"

namespace common {
namespace {

struct ClassOfProgram {
    std::string_view windowClass;
    std::string_view program;
};

// The recorder spells the game's class "FIFA 07Class"; classes compare
// ignoring case, so one entry serves both.
constexpr ClassOfProgram kClasses[] = {
    { "Fifa 07Class", "Fifa07.exe" },
};

} // namespace

std::optional<std::string_view> ProgramOfWindowClass(std::string_view windowClass)
{
    for (const ClassOfProgram& entry : kClasses) {
        if (platform::EqualsIgnoringAsciiCase(entry.windowClass, windowClass)) {
            return entry.program;
        }
    }
    return std::nullopt;
}

std::optional<platform::WindowHandle> FindWindowOfClass(std::string_view windowClass, std::string_view title)
{
    return platform::FindWindow(windowClass, title, ProgramOfWindowClass(windowClass));
}

} // namespace common
