/*
 * Creates a demo file and writes the header and each record's formatted text, flushing after every
 * write.
 */
#include "replay/demo_writer.h"

namespace replay {

std::optional<DemoWriter> DemoWriter::Create(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return std::nullopt;
    return DemoWriter(file);
}

bool DemoWriter::WriteHeader(const DemoHeader& header)
{
    return WriteAndFlush(header.Format());
}

bool DemoWriter::AppendRecord(const DemoRecord& record)
{
    return WriteAndFlush(record.Format());
}

bool DemoWriter::WriteAndFlush(const std::string& text)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), file_.get()) == text.size();
    // Flushes even after a short write so the written part still reaches the file; both steps must
    // succeed.
    return std::fflush(file_.get()) == 0 && written;
}

} // namespace replay
