#include "tests/support/wine/standin_records.h"

#include "tests/support/process/poll_until.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

std::string ReadWhole(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::vector<ReceivedPoke> ReadPokes(const std::filesystem::path& recordFile)
{
    std::vector<ReceivedPoke> pokes;
    if (!std::filesystem::exists(recordFile)) {
        return pokes;
    }
    const std::string text = ReadWhole(recordFile);
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lineEnd = text.find('\n', at);
        // Both tab searches may run past this line, so a second tab beyond the LF counts as
        // damage.
        const auto tab1 = text.find('\t', at);
        const auto tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
        if (lineEnd == std::string::npos || tab2 == std::string::npos || tab2 > lineEnd) {
            throw std::runtime_error("damaged poke record");
        }
        ReceivedPoke poke;
        poke.item = text.substr(at, tab1 - at);
        poke.format = static_cast<unsigned>(std::stoul(text.substr(tab1 + 1, tab2 - tab1 - 1)));
        // A field without digits makes std::stoul throw std::invalid_argument, not
        // std::runtime_error.
        const std::size_t size = std::stoul(text.substr(tab2 + 1, lineEnd - tab2 - 1));
        // The header "A\t1\t3\n" needs three data bytes and then a LF; the next record starts just
        // after that LF.
        if (lineEnd + 1 + size + 1 > text.size() || text[lineEnd + 1 + size] != '\n') {
            throw std::runtime_error("damaged poke record");
        }
        poke.data = text.substr(lineEnd + 1, size);
        pokes.push_back(std::move(poke));
        at = lineEnd + 1 + size + 1;
    }
    return pokes;
}

std::optional<EchoRecord> WaitForEcho(const std::filesystem::path& file, std::chrono::milliseconds timeout)
{
    if (!PollUntil([&] { return std::filesystem::exists(file); }, timeout)) {
        return std::nullopt;
    }
    const std::string text = ReadWhole(file);
    const auto first = text.find('\n');
    const auto second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (second == std::string::npos) {
        throw std::runtime_error("damaged echo record");
    }
    EchoRecord record;
    record.windowsPid = std::stoul(text.substr(0, first));
    record.currentFolder = text.substr(first + 1, second - first - 1);
    // Everything after the second LF is the command line, LFs included.
    record.commandLine = text.substr(second + 1);
    return record;
}

} // namespace testsupport
