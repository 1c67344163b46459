#include "patcher/reduced_edition.h"

namespace patcher {

std::unique_ptr<EditionFeatures> MakeEdition()
{
    return std::make_unique<ReducedEdition>();
}

} // namespace patcher
