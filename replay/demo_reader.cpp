/*
 * Reads demos. ReadDemoStart tells the form from the first character, parses any header and leaves
 * the file at the first record. ReadDemoRecord reads fixed-width fields at the current position
 * into a DemoRecord, and SeekRecords moves by whole records counted from the recordsStart that
 * ReadDemoStart found. Every field and session group goes through ParseDemoField, so a field cut
 * short counts only its present digits.
 */
#include "replay/demo_reader.h"

#include <array>
#include <cstdint>

#include "replay/demo_field.h"

namespace replay {
namespace {

// The nine session groups take 1+2+1+2+1+2+2+2+2 = 15 characters in all.
constexpr std::array<std::size_t, 9> kSessionGroupWidths { 1, 2, 1, 2, 1, 2, 2, 2, 2 };

// Reads up to `count` characters; a short result means the file ended.
std::string ReadChars(std::FILE* file, std::size_t count)
{
    std::string text(count, '\0');
    // fread is skipped for a count of 0; the resize keeps only what was actually read.
    const std::size_t got = count == 0 ? 0 : std::fread(text.data(), 1, count, file);
    text.resize(got);
    return text;
}

} // namespace

std::size_t RecordLength(DemoForm form)
{
    return form == DemoForm::Header ? DemoRecord::kLength : DemoRecord::kHeaderlessLength;
}

DemoStart ReadDemoStart(std::FILE* file)
{
    std::clearerr(file);
    DemoStart start;
    const long first = std::ftell(file);
    const int marker = std::fgetc(file);
    if (marker != static_cast<unsigned char>(DemoHeader::kMarker)) {
        std::clearerr(file);
        // Goes back to where reading began so the character just read stays part of the first
        // record; a failed ftell (-1) falls back to offset 0.
        std::fseek(file, first < 0 ? 0 : first, SEEK_SET);
        start.recordsStart = first < 0 ? 0 : first;
        return start;
    }
    start.form = DemoForm::Header;
    bool complete = true;
    auto readName = [&](std::string& name) {
        const std::string lengthText = ReadChars(file, 2);
        complete = complete && lengthText.size() == 2;
        const std::int32_t length = ParseDemoField(lengthText);
        // A length text of "05" reads five characters; a negative or unreadable length reads none.
        name = ReadChars(file, length > 0 ? static_cast<std::size_t>(length) : 0);
        complete = complete && name.size() == static_cast<std::size_t>(length > 0 ? length : 0);
    };
    readName(start.hostName);
    readName(start.clientName);
    for (std::size_t group = 0; group < kSessionGroupWidths.size(); ++group) {
        const std::string text = ReadChars(file, kSessionGroupWidths[group]);
        complete = complete && text.size() == kSessionGroupWidths[group];
        start.session.numbers[group] = ParseDemoField(text);
    }
    // Made again from the parsed numbers, not copied from the characters in the file.
    start.sessionText = start.session.Text();
    start.headerComplete = complete;
    start.recordsStart = std::ftell(file);
    return start;
}

RecordRead ReadDemoRecord(std::FILE* file, DemoForm form)
{
    std::clearerr(file);
    RecordRead result;
    result.start = std::ftell(file);

    // Fifty-two five-character fields; the header form adds one more one-character field, the
    // minimised flag.
    constexpr std::size_t kWideFields = 52;
    std::array<std::int32_t, kWideFields + 1> values {};
    const std::size_t fieldCount = form == DemoForm::Header ? kWideFields + 1 : kWideFields;
    bool ended = false;
    for (std::size_t field = 0; field < fieldCount && !ended; ++field) {
        const std::size_t width = field < kWideFields ? DemoRecord::kFieldWidth : 1;
        const std::string text = ReadChars(file, width);
        result.charactersRead += text.size();
        values[field] = ParseDemoField(text);
        // A short field ends the loop, so no later field is read from a position that is out of
        // step.
        ended = text.size() < width;
    }

    if (result.charactersRead == 0) {
        result.status = RecordStatus::EndOfFile;
    } else if (result.charactersRead < RecordLength(form)) {
        result.status = RecordStatus::Incomplete;
    } else {
        result.status = RecordStatus::Complete;
    }

    DemoRecord& record = result.record;
    record.clock = values[0];
    record.awayGoals = values[1];
    record.homeGoals = values[2];
    record.homeTeamId = values[3];
    record.awayTeamId = values[4];
    record.ballHeight = static_cast<float>(values[5]);
    record.ball = { static_cast<float>(values[6]), static_cast<float>(values[7]) };
    for (std::size_t player = 0; player < DemoRecord::kPlayers; ++player) {
        // Player p takes values 8+2p and 9+2p: player 0 uses 8 and 9, player 21 uses 50 and 51.
        record.players[player]
            = { static_cast<float>(values[8 + player * 2]), static_cast<float>(values[9 + player * 2]) };
    }
    // In the header-less form this value was never read and stays 0.
    record.minimised = values[kWideFields];
    return result;
}

bool SeekRecords(std::FILE* file, const DemoStart& start, long records)
{
    const long position = std::ftell(file);
    if (position < 0)
        return false;
    const long length = static_cast<long>(RecordLength(start.form));
    // With recordsStart 37 and length 261, position 337 lies in record 1; a move of -3 gives -2,
    // which is raised to 0, so the seek goes to 37.
    long index = position < start.recordsStart ? 0 : (position - start.recordsStart) / length;
    index += records;
    if (index < 0)
        index = 0;
    std::clearerr(file);
    return std::fseek(file, start.recordsStart + index * length, SEEK_SET) == 0;
}

} // namespace replay
