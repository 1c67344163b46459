#pragma once

#include <string>
#include <vector>

namespace platform {

// The texts as the zero-ended pointer list that exec and spawn take; valid
// while the texts live and stay unchanged.
inline std::vector<char*> ArgvPointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace platform
