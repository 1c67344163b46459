/*
 * Exercises reading demos back: whole files written with DemoWriter, a header with no records,
 * records cut by the end of a file that keeps growing, a headerless file, malformed header fields,
 * and seeking by whole records. Each test gets its own temporary folder from the fixture. WriteRaw
 * writes or appends raw text. Open keeps the stream in file_ so that TearDown closes it before the
 * folder is removed, even when an assertion ends a test early.
 */
#include "replay/demo_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "replay/demo_header.h"
#include "replay/demo_writer.h"
#include "tests/replay/demo_record_expect.h"

namespace {

namespace fs = std::filesystem;
using replay::DemoForm;
using replay::DemoHeader;
using replay::DemoRecord;
using replay::RecordStatus;
using replay::SessionId;
using replaytest::ExpectSameRecord;

const SessionId kSession { { 3, 7, 1, 11, 9, 5, 21, 11, 45 } };

// Every value depends on n and is a whole number, so it survives Format's rounding and compares
// exactly after a read. For n = 29, player 22's first value is 2921, still inside its field.
DemoRecord NumberedRecord(int n)
{
    DemoRecord record;
    record.clock = 100 + n;
    record.awayGoals = n % 3;
    record.homeGoals = n % 5;
    record.homeTeamId = 1800 + n;
    record.awayTeamId = 42;
    record.ballHeight = static_cast<float>(n);
    record.ball = { static_cast<float>(-n), 3200.0f };
    for (std::size_t i = 0; i < DemoRecord::kPlayers; ++i) {
        record.players[i]
            = { static_cast<float>(n * 100 + static_cast<int>(i)), static_cast<float>(-static_cast<int>(i)) };
    }
    // Alternates the flag between 0 and 1, so a reader that drops or shifts the flag shows up.
    record.minimised = n % 2;
    return record;
}

void ExpectAllZero(const DemoRecord& record)
{
    ExpectSameRecord(record, DemoRecord {});
}

class DemoReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // A random suffix keeps separate runs from sharing one folder.
        dir_ = fs::temp_directory_path() / ("demo_reader_" + std::to_string(random()));
        fs::create_directories(dir_);
        path_ = (dir_ / "demo.f07d").string();
    }
    void TearDown() override
    {
        // Closed here rather than in each test, so that a failed ASSERT still releases the stream
        // before remove_all.
        if (file_ != nullptr)
            std::fclose(file_);
        fs::remove_all(dir_);
    }

    // Mode "ab" appends to the file while a stream opened earlier stays open, the way a recorder
    // grows a demo a viewer is reading.
    void WriteRaw(const std::string& content, const char* mode = "wb")
    {
        std::FILE* out = std::fopen(path_.c_str(), mode);
        // An ASSERT in a void helper returns from this helper only; the test goes on.
        ASSERT_NE(out, nullptr);
        std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
    }
    std::FILE* Open()
    {
        file_ = std::fopen(path_.c_str(), "rb");
        return file_;
    }

    fs::path dir_;
    std::string path_;
    std::FILE* file_ = nullptr;
};

TEST_F(DemoReaderTest, WrittenDemoReadsBackFieldForField)
{
    {
        // The block ends the writer before the file is measured and read.
        auto writer = replay::DemoWriter::Create(path_);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->WriteHeader(DemoHeader { "Hostman", "", kSession }));
        for (int n = 0; n < 5; ++n)
            ASSERT_TRUE(writer->AppendRecord(NumberedRecord(n)));
    }
    // 20 header characters plus 7 for "Hostman" and none for the empty client, then five records
    // of kLength each.
    EXPECT_EQ(fs::file_size(path_), 20u + 7u + 5 * DemoRecord::kLength);

    std::FILE* file = Open();
    const replay::DemoStart start = replay::ReadDemoStart(file);
    EXPECT_EQ(start.form, DemoForm::Header);
    EXPECT_TRUE(start.headerComplete);
    EXPECT_EQ(start.hostName, "Hostman");
    EXPECT_EQ(start.clientName, "");
    EXPECT_EQ(start.session.numbers, kSession.numbers);
    EXPECT_EQ(start.sessionText, "307111905211145");
    // The records begin right after the 27-character header.
    EXPECT_EQ(start.recordsStart, 27);
    for (int n = 0; n < 5; ++n) {
        const replay::RecordRead read = replay::ReadDemoRecord(file, start.form);
        ASSERT_EQ(read.status, RecordStatus::Complete) << n;
        ExpectSameRecord(read.record, NumberedRecord(n));
    }
    // A sixth read finds nothing, which gives EndOfFile and not Incomplete.
    EXPECT_EQ(replay::ReadDemoRecord(file, start.form).status, RecordStatus::EndOfFile);
}

TEST_F(DemoReaderTest, HeaderOnlyGivesZeroFieldsAtFirstRecord)
{
    WriteRaw(DemoHeader { "a", "b", kSession }.Format());
    std::FILE* file = Open();
    const replay::DemoStart start = replay::ReadDemoStart(file);
    const replay::RecordRead read = replay::ReadDemoRecord(file, start.form);
    EXPECT_EQ(read.status, RecordStatus::EndOfFile);
    // At a clean end, no characters are consumed and the record keeps its default zeros.
    EXPECT_EQ(read.charactersRead, 0u);
    ExpectAllZero(read.record);
}

TEST_F(DemoReaderTest, CutRecordKeepsPresentCharactersAndRereadsOnceGrown)
{
    const std::string header = DemoHeader { "h", "c", kSession }.Format();
    const std::string record = NumberedRecord(4).Format();
    // Cut inside field 7 (the ball's first value, "-0004"), after "-00".
    const std::size_t cut = 30 + 3;
    WriteRaw(header + record.substr(0, cut));

    std::FILE* file = Open();
    const replay::DemoStart start = replay::ReadDemoStart(file);
    replay::RecordRead read = replay::ReadDemoRecord(file, start.form);
    EXPECT_EQ(read.status, RecordStatus::Incomplete);
    // 33 characters were present; read.start is 22, where the cut record began (20 + 1 + 1 for the
    // one-letter names).
    EXPECT_EQ(read.charactersRead, cut);
    EXPECT_EQ(read.start, static_cast<long>(header.size()));
    // Fields wholly before the cut are parsed: 100 + 4 and 4.0 for n = 4.
    EXPECT_EQ(read.record.clock, 104);
    EXPECT_EQ(read.record.ballHeight, 4.0f);
    EXPECT_EQ(read.record.ball.first, 0.0f); // "-00"
    EXPECT_EQ(read.record.ball.second, 0.0f); // after the end
    EXPECT_EQ(read.record.players[21].second, 0.0f);

    // The recorder appends the rest; the same stream reads the record whole
    // from its start, and then the next one.
    WriteRaw(record.substr(cut) + NumberedRecord(5).Format(), "ab");
    // Going back to read.start rereads the same record, now whole, without reopening the file.
    ASSERT_EQ(std::fseek(file, read.start, SEEK_SET), 0);
    read = replay::ReadDemoRecord(file, start.form);
    ASSERT_EQ(read.status, RecordStatus::Complete);
    ExpectSameRecord(read.record, NumberedRecord(4));
    read = replay::ReadDemoRecord(file, start.form);
    ASSERT_EQ(read.status, RecordStatus::Complete);
    ExpectSameRecord(read.record, NumberedRecord(5));
}

// After an EndOfFile read, the appended record must still be read with no seek on the stream.
TEST_F(DemoReaderTest, EndOfFileIsNotStickyForAGrowingDemo)
{
    const std::string header = DemoHeader { "h", "c", kSession }.Format();
    WriteRaw(header);
    std::FILE* file = Open();
    const replay::DemoStart start = replay::ReadDemoStart(file);
    // Nothing follows the header yet.
    EXPECT_EQ(replay::ReadDemoRecord(file, start.form).status, RecordStatus::EndOfFile);
    WriteRaw(NumberedRecord(1).Format(), "ab");
    const replay::RecordRead read = replay::ReadDemoRecord(file, start.form);
    ASSERT_EQ(read.status, RecordStatus::Complete);
    ExpectSameRecord(read.record, NumberedRecord(1));
}

TEST_F(DemoReaderTest, HeaderlessDemoStartingWithMinus)
{
    DemoRecord first = NumberedRecord(0);
    first.minimised = 0;
    std::string firstText = first.Format();
    // The file then opens with '-' instead of a header's 'x', and this form is read as headerless.
    firstText.replace(0, 5, "-0003"); // a negative clock
    firstText.pop_back(); // no flag in this form
    std::string secondText = NumberedRecord(2).Format();
    secondText.pop_back();
    WriteRaw(firstText + secondText);

    std::FILE* file = Open();
    const replay::DemoStart start = replay::ReadDemoStart(file);
    EXPECT_EQ(start.form, DemoForm::Headerless);
    // Without a header, the start gets fixed names, session text "0", and records beginning at
    // offset 0.
    EXPECT_EQ(start.hostName, "Host");
    EXPECT_EQ(start.clientName, "Client");
    EXPECT_EQ(start.sessionText, "0");
    EXPECT_EQ(replay::SessionHex(start.sessionText), "0");
    EXPECT_EQ(start.recordsStart, 0);
    // One character shorter than kLength, because this form has no flag.
    EXPECT_EQ(replay::RecordLength(start.form), 260u);

    replay::RecordRead read = replay::ReadDemoRecord(file, start.form);
    ASSERT_EQ(read.status, RecordStatus::Complete);
    EXPECT_EQ(read.record.clock, -3);
    // n = 0 gives 1800.
    EXPECT_EQ(read.record.homeTeamId, 1800);
    EXPECT_EQ(read.record.players[21].second, -21.0f);
    read = replay::ReadDemoRecord(file, start.form);
    ASSERT_EQ(read.status, RecordStatus::Complete);
    DemoRecord expected = NumberedRecord(2);
    // Headerless records carry no flag, so the reader leaves it at 0 whatever NumberedRecord(2)
    // held.
    expected.minimised = 0;
    ExpectSameRecord(read.record, expected);
}

// Header digits are parsed the way record digits are, so non-digits give 0 and not an error.
TEST_F(DemoReaderTest, HeaderFieldsReadLikeRecordFields)
{
    // Host length "ab" counts 0; a session group of letters counts 0.
    WriteRaw("xab03Cli3zz111905211145");
    std::FILE* file = Open();
    const replay::DemoStart start = replay::ReadDemoStart(file);
    EXPECT_EQ(start.hostName, "");
    EXPECT_EQ(start.clientName, "Cli");
    EXPECT_EQ(start.session.numbers[1], 0);
    EXPECT_FALSE(start.session.IsValid()); // 3 * 0 != 21
    // The session text is rebuilt from the parsed numbers, so "zz" comes back as "00".
    EXPECT_EQ(start.sessionText, "300111905211145");
    EXPECT_TRUE(start.headerComplete);
}

// The length says five but only three characters follow.
TEST_F(DemoReaderTest, HeaderCutShortIsReported)
{
    WriteRaw("x05Hos");
    std::FILE* file = Open();
    const replay::DemoStart start = replay::ReadDemoStart(file);
    EXPECT_EQ(start.form, DemoForm::Header);
    EXPECT_FALSE(start.headerComplete);
    // The characters that are present are kept.
    EXPECT_EQ(start.hostName, "Hos");
}

// Thirty records with clocks 100 to 129 give each record a known position to land on.
TEST_F(DemoReaderTest, SeekByRecordsStaysOnBoundaries)
{
    {
        auto writer = replay::DemoWriter::Create(path_);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->WriteHeader(DemoHeader { "h", "c", kSession }));
        for (int n = 0; n < 30; ++n)
            ASSERT_TRUE(writer->AppendRecord(NumberedRecord(n)));
    }
    std::FILE* file = Open();
    const replay::DemoStart start = replay::ReadDemoStart(file);
    auto nextClock = [&] { return replay::ReadDemoRecord(file, start.form).record.clock; };

    EXPECT_EQ(nextClock(), 100);
    // After record 0 is read, the stream is at record 1, and ten ahead is record 11, clock 111.
    ASSERT_TRUE(replay::SeekRecords(file, start, 10)); // after record 0, on 10
    EXPECT_EQ(nextClock(), 111);
    ASSERT_TRUE(replay::SeekRecords(file, start, -10));
    EXPECT_EQ(nextClock(), 102); // after record 11, back 10
    // From record 3, 35 back is clamped to the first record.
    ASSERT_TRUE(replay::SeekRecords(file, start, -35)); // stops at the first record
    EXPECT_EQ(nextClock(), 100);
    // From record 1, 175 ahead is past all 30 records, so the next read is EndOfFile.
    ASSERT_TRUE(replay::SeekRecords(file, start, 175)); // past the end
    EXPECT_EQ(replay::ReadDemoRecord(file, start.form).status, RecordStatus::EndOfFile);

    // From inside a record, back to the start of that record first.
    ASSERT_EQ(std::fseek(file, start.recordsStart + 5 * 261 + 17, SEEK_SET), 0);
    ASSERT_TRUE(replay::SeekRecords(file, start, 1));
    // Back to the start of record 5, then one ahead to record 6, clock 106.
    EXPECT_EQ(nextClock(), 106);
}

TEST_F(DemoReaderTest, WriterEmptiesAnExistingDemo)
{
    // 5000 characters of earlier content are there before the writer opens the file.
    WriteRaw(std::string(5000, '7'));
    {
        auto writer = replay::DemoWriter::Create(path_);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->WriteHeader(DemoHeader { "h", "c", kSession }));
    }
    // Only the 22-character header of one-letter names remains.
    EXPECT_EQ(fs::file_size(path_), 22u);
}

TEST_F(DemoReaderTest, WriterCannotCreateInMissingFolder)
{
    // The "missing" folder is never made, so Create must fail and must not create it.
    EXPECT_FALSE(replay::DemoWriter::Create((dir_ / "missing" / "demo.f07d").string()));
}

} // namespace
