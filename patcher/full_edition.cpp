/*
 * Runs the full edition's match watch pass in every patch pass. At closing, it lists the report's
 * list files for deletion unless the watch says they are kept.
 */
#include "patcher/full_edition.h"

#include "patcher/match_report_writer.h"

#include <iterator>

namespace patcher {

FullEdition::FullEdition(MatchWatchPass::Options options)
    : watchPass_(std::move(options))
{
}

std::function<void(common::GameWindow)> FullEdition::MatchWatch()
{
    // The lambda holds this, so it must not be called after the edition is gone.
    return [this](common::GameWindow window) { watchPass_.Run(window); };
}

std::vector<std::string> FullEdition::FilesDeletedOnClose() const
{
    if (watchPass_.watch().ReportFilesKept)
        return {};
    return { std::begin(kReportFiles), std::end(kReportFiles) };
}

std::unique_ptr<EditionFeatures> MakeEdition()
{
    return std::make_unique<FullEdition>();
}

} // namespace patcher
