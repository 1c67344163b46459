#include "patcher/full_edition.h"

namespace patcher {

FullEdition::FullEdition(MatchWatchPass::Options options)
    : watchPass_(std::move(options))
{
}

std::function<void(common::GameWindow)> FullEdition::MatchWatch()
{
    return [this](common::GameWindow window) { watchPass_.Run(window); };
}

std::vector<std::string> FullEdition::FilesDeletedOnClose() const
{
    return { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" };
}

std::unique_ptr<EditionFeatures> MakeEdition()
{
    return std::make_unique<FullEdition>();
}

} // namespace patcher
