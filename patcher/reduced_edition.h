#pragma once

#include "patcher/edition.h"

namespace patcher {

// Quaylet1.11: keeps the three settings only; no match watch, no files, no
// network.
class ReducedEdition : public EditionFeatures {
public:
    std::string Caption() const override { return "Quaylet by Tarrow 1.11"; }
};

} // namespace patcher
