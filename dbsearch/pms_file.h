#pragma once
// Saved digest search results (".pms"): the database description, the search record and the result table of
// one search, so a result can be looked at, optimised and combined long after the search.
//
//   header (104)      bytes 4..7 format 423 or 424 (i32), 8..11 the search's mass count (i32),
//                     byte 12: 1 when the search was cancelled, 16..23 search time in ms (i64); rest zero
//   database (1,584)  the ".INF" description record
//   parameters (20,000) the search record, option bit 16 (multiple search) cleared when loaded
//   table head        n, proteins in the database, proteins searched: 3 x i32 (423) or 3 x i64 (424)
//   n results         a protein record, then its matchCount match records
//
//   protein record (423: 104 bytes; 424: the same 104 and three i64: position, entry offset, protein number)
//      0 matches  4 fit matches  8 accession (len + 10)  20 description (len + 30)  52 score  56 opt. score
//     60 coverage  64 peptides of the protein  68 mass mDa  72 protein number  76 position  80 entry offset
//     84 data file (u8)  88 pI (f64)  96 mean ppm  100 mean difference after the fit   (i32 unless stated)
//   match record (12 bytes)
//      0 start peptide (i16)  2 run length (u8)  3 mass number (u8; 0 in 424)  4 peptide mass mDa (i32)
//      8 ppm (i16)  10 mass number (u16, 424 only)
//
// Format 423 is written whenever every value fits it (at most 255 masses, positions and offsets below 2^31);
// otherwise 424, whose 16-bit mass numbers reach 300 and whose 64-bit positions reach past a 8 GiB ".DA2" and
// offsets past a 2 GiB FastA file. In 424 the 32-bit position, offset and number fields are written zero.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbsearch/digest_database.h"
#include "dbsearch/digest_search_types.h"

namespace korva {

constexpr int32_t kPmsFormat = 423;
constexpr int32_t kPmsWideFormat = 424;
constexpr size_t kPmsHeaderSize = 104;
constexpr size_t kPmsRecordSize = 104;
constexpr size_t kPmsWideRecordSize = 128;
constexpr size_t kPmsMatchSize = 12;
constexpr size_t kPmsAccessionLength = 10;
constexpr size_t kPmsDescriptionLength = 30;
// The longest run a match may name: the overlap weights cover runs of 1..6 peptides.
constexpr int kPmsLongestRun = 6;

// What a result file holds. The table's slots 1..filled are the saved records.
struct SavedDigestResult {
    DigestInfo database;
    DigestSearchRecord record;
    DigestResultTable table;
    bool cancelled = false;
    int64_t elapsedMs = 0;
};

// A finished search as its result file keeps it, with the description of the digest database searched (read
// from its .INF in `digestFolder`; empty when that is gone).
SavedDigestResult SavedResultOf(const DigestSearchResult& result, const std::string& digestFolder);

// The format `result` is written in: 423 when every value fits, else 424.
int32_t PmsFormatFor(const SavedDigestResult& result);
std::string EncodePms(const SavedDigestResult& result);

// Why a file was refused. WrongFormat: "File size error.\rCheck KORVA version!"; Damaged: "Error reading
// file.\rMost likely caused by incompatible KORVA versions".
enum class PmsError { None, WrongFormat, Damaged };
std::string PmsErrorMessage(PmsError error);

struct PmsParse {
    std::optional<SavedDigestResult> result;
    PmsError error = PmsError::None;
    std::string detail;   // which value was refused, for the command line and the logs
};
// Every count, length byte and number is checked against its field and against each other; the bytes must end
// with the last record. A damaged file is refused whole.
PmsParse DecodePms(std::string_view bytes);

PmsParse LoadPms(const std::string& path);
// Written to a temporary file beside `path` and renamed over it: a failed save leaves an older file whole.
// False with `error` when the file could not be written.
bool SavePms(const std::string& path, const SavedDigestResult& result, std::string& error);

}  // namespace korva
