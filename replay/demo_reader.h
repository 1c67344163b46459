#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "replay/demo_header.h"
#include "replay/demo_record.h"
#include "replay/session_id.h"

namespace replay {

// The two forms a demo can have: with the recorder's header and 261-character
// records, or without a header and with 260-character records (no flag).
enum class DemoForm { Header, Headerless };

std::size_t RecordLength(DemoForm form);

// What the start of a demo says.
struct DemoStart {
    DemoForm form = DemoForm::Headerless;
    std::string hostName = "Host";
    std::string clientName = "Client";
    SessionId session; // the nine groups as read; all 0 without a header
    std::string sessionText = "0"; // the groups written again, or "0" without a header
    long recordsStart = 0; // file offset of the first record
    bool headerComplete = true; // false when the file ended inside the header
};

// Reads the start of a demo from the current position (normally 0) and leaves
// the file at its first record. A first character other than "x" means a
// header-less demo; that character then belongs to the first record. Each
// length and session group is read like a record field; a name takes as many
// characters as its length announces (a negative length counts 0).
DemoStart ReadDemoStart(std::FILE* file);

enum class RecordStatus {
    Complete, // every character of the record was there
    Incomplete, // the file ended inside the record
    EndOfFile, // no character was left at all
};

struct RecordRead {
    RecordStatus status = RecordStatus::EndOfFile;
    DemoRecord record; // cut field: its present characters; later fields 0
    long start = 0; // offset where this record began
    std::size_t charactersRead = 0;
};

// Reads one record at the current position. Once the file ends inside a
// field, no later field is read, so a file that grows meanwhile cannot put
// fields out of step; seek back to `start` to read the record again once
// the file has grown. The end-of-file state of the stream is cleared first,
// so the same FILE* keeps reading what is appended later.
RecordRead ReadDemoRecord(std::FILE* file, DemoForm form);

// Moves the read position by `records` whole records (negative: back).
// A move back past the first record stops at the first record; a position
// that is not on a record boundary is first brought back to the start of the
// record it lies in. Returns false when the file cannot be positioned.
bool SeekRecords(std::FILE* file, const DemoStart& start, long records);

} // namespace replay
