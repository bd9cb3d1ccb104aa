#pragma once
// Digest databases: the masses of every enzymatic peptide of a FastA database, computed once so that a mass
// search only compares integers.
//
// Three files share a base path (folder + name of letters, digits and "_"):
//
//   BASE.DA2   32-bit signed little-endian integers, protein after protein in database order
//              +-----+--------------+-----------+-----------+-----------+-----------+----
//              |  n  | protein mass | avg pep 1 | mono pep1 | avg pep 2 | mono pep2 | ...   (n pairs, mDa)
//              +-----+--------------+-----------+-----------+-----------+-----------+----
//              n <= 4000; a protein's position is the integer index of its n.
//
//   BASE.NAM   one 45-byte record per protein, record p - 1 for protein p
//              +----------------+------------------------------+------+-----------+
//              | accession (10) | description (30)             | file | offset(4) |
//              +----------------+------------------------------+------+-----------+
//              blank-padded texts, data file number 1..4, byte offset of the entry's ">" (uint32 LE).
//
//   BASE.NAM64 (instead of .NAM when an offset passes 2 GiB) a 16-byte head "KORVANAM64" + zeros, uint16
//              version 1 at byte 10, then 49-byte records: the same 41 bytes and a 64-bit LE offset.
//
//   BASE.INF   text, one value a line: type (20), kind (40), spare 1 (20: the cysteine state), spare 2 (20:
//              the set's identity), data file count (<= 4), entries, one path per data file, enzyme (20),
//              condition (20), "ave/mono", format code, comment (80), mass file name (40). The last three lines
//              may be missing.
//
// The three files are one set. The maker writes them under temporary names and renames them into place in one
// locked step, ".INF" last, and ".INF" carries the identity of the ".DA2" and ".NAM" it was made with
// ("ID " + 16 hex digits, a digest of their bytes); a search, the re-use of a FastA file's digest database and
// the opening of a saved result check it (CheckDigestSet), so a set mixed by a run stopped between two renames,
// or a file copied in from another database, is refused instead of searched. An ".INF" of an older version has
// no identity: its set is taken as that version took it, on its sizes.
//
//   BASE.TXT   optional: "%9.3f\t%3d-%3d\t%s\t%s" per peptide (average mass, range, residues, accession).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "digest/digest_limits.h"

namespace korva {

// Format codes, in the order the override list shows them.
enum DigestFormat : int {
    kFormatUnknown = -1,
    kFormatUndetermined = 0,
    kFormat3LineDos = 1,
    kFormat2LineDos = 2,
    kFormat2LineVms = 3,
    kFormat3LineVms = 4,
    kFormatEmblNr = 5,
    kFormatSwiss = 6,
};
extern const std::array<std::string_view, 7> kDigestFormatNames;

constexpr int kMaxDigestDataFiles = 4;
constexpr size_t kNamRecordSize = 45;
constexpr size_t kNam64RecordSize = 49;
constexpr size_t kNam64HeadSize = 16;
constexpr size_t kDescriptionRecordSize = 1584;
constexpr int32_t kWaterMilliDalton = 18015;
constexpr std::string_view kDigestDatabaseType = "KORVA 3.0";

// How much of a database's start DetectDigestFormat is given to look at.
constexpr size_t kDigestDetectionBytes = 16 * 1024;

// The format of a database from its first bytes and its file name. Files with LF line ends only give 3 or 4
// (0 with under three headers in reach); other text 1, 2, 5 or 6, or -1 when no line of the first 100 is a header.
int DetectDigestFormat(std::string_view head, std::string_view fileName);

// Accession (10 characters) and description (30) of an entry, blank-padded. `header` is the header line with
// its ">" and without line end; `nextLine` the line after it (the description of "3 line" formats).
struct EntryLabels {
    std::string accession;
    std::string description;
};
EntryLabels DigestEntryLabels(int format, std::string_view header, std::string_view nextLine);
// The three-letter code of an EMBL non-redundant prefix ("swiss" -> "sp_").
std::string EmblPrefixCode(std::string_view prefix);

// The residues a digest database and every re-digest of its entries agree on: letters upper-cased, kept when
// the mass table carries them; anything else (digits, blanks, "*") is dropped.
class DigestResidueFilter {
public:
    explicit DigestResidueFilter(const MassTable& table);
    // 0 for a byte that is no residue.
    char operator()(char c) const { return map_[static_cast<uint8_t>(c)]; }
    void append(std::string_view raw, std::string& residues) const;

private:
    std::array<char, 256> map_{};
};

// Integer residue masses in 1/10 mDa, made once per build.
struct DigestMassTables {
    explicit DigestMassTables(const MassTable& table);
    std::array<int64_t, 256> average{};
    std::array<int64_t, 256> mono{};
    std::array<int64_t, 256> averageMilli{};   // whole mDa, for the protein mass
    int64_t terminalAverage = 0;               // N- plus C-terminal group 0, 1/10 mDa
    int64_t terminalMono = 0;
};

// The description of a digest database: what ".INF" holds.
struct DigestInfo {
    std::string databaseType;
    std::string databaseKind;
    std::string spare1;   // the cysteine state the masses were computed with ("CYS SS", "CYS SH", "CYS MOD")
    std::string spare2;
    int32_t entries = 0;
    std::vector<std::string> dataFiles;
    std::string enzyme;
    std::string condition;
    std::string massKind;
    int32_t formatCode = 0;
    std::string comment;
    std::string massFile;
    bool operator==(const DigestInfo&) const = default;
};

std::string CysStateTag(const MassTable& table);

std::string WriteDigestInfoText(const DigestInfo& info);
// Parses ".INF" text. `digestFolder` stands in for a data file whose path does not exist while a file of that
// name does there; `systemFolder` is where the mass file must exist (else its name is cleared). Empty folders
// skip those look-ups. Nothing on a malformed file, with the reason in `error`.
std::optional<DigestInfo> ParseDigestInfo(std::string_view text, std::string* error = nullptr,
                                          const std::string& digestFolder = {}, const std::string& systemFolder = {});
std::optional<DigestInfo> ReadDigestInfo(const std::string& infPath, std::string* error = nullptr,
                                         const std::string& digestFolder = {}, const std::string& systemFolder = {});

// The 1,584-byte record result files keep. Strings are cut to their widths; decoding clamps length bytes.
std::array<uint8_t, kDescriptionRecordSize> EncodeDescriptionRecord(const DigestInfo& info);
DigestInfo DecodeDescriptionRecord(const std::array<uint8_t, kDescriptionRecordSize>& record);

// ".DA2" and ".NAM" contents read back, each validated.
struct DigestProtein {
    int64_t position = 0;   // integer index of n
    int32_t proteinMass = 0;
    std::vector<std::array<int32_t, 2>> peptides;   // average, monoisotopic
};
std::optional<std::vector<DigestProtein>> ParseDa2(std::string_view bytes, std::string* error = nullptr);

struct NamRecord {
    std::string accession;
    std::string description;
    int dataFile = 0;
    uint64_t offset = 0;
};
std::vector<uint8_t> EncodeNamRecord(const NamRecord& record, bool wide);
// Classic (45-byte records) or wide (with its head) content.
std::optional<std::vector<NamRecord>> ParseNam(std::string_view bytes, bool wide, std::string* error = nullptr);

// A 64-bit digest of a byte stream, the same however the stream is cut into pieces: what the identity is made of.
class SetDigest {
public:
    void update(const void* data, size_t size);
    uint64_t finish() const;

private:
    void mix(uint64_t word);
    static uint64_t getLe64(const uint8_t* p);
    uint64_t state_ = 0x243F6A8885A308D3ULL;
    uint64_t length_ = 0;
    uint8_t pending_[8] = {};
    size_t pendingSize_ = 0;
};
// The identity text ".INF" keeps for a ".DA2" and a ".NAM"/".NAM64" of these digests.
std::string DigestSetIdentity(uint64_t da2Digest, uint64_t namesDigest);
bool HasDigestSetIdentity(const DigestInfo& info);

// Whether the files at `base` are the set `info` (its ".INF") describes: ".DA2" whole with as many proteins,
// ".NAM" or ".NAM64" with as many records, and both the very files the identity names when it has one. Empty
// when they are; else what is wrong and what to do. Reads both files whole when there is an identity.
std::string CheckDigestSet(const std::string& base, const DigestInfo& info, bool* wideNames = nullptr);

// Whether the digest database at `base` can be searched: ".INF" readable, ".DA2" whole with as many proteins
// as ".INF" says and ".NAM" (or ".NAM64") has records, every data file present. The reason when not. It looks at
// sizes only, as the database windows judge "on line" and test the names apart; a search checks the identity too.
struct OnLineStatus {
    bool ok = false;
    std::string error;
    DigestInfo info;
    bool wideNames = false;
};
OnLineStatus DatabaseOnLine(const std::string& base, const std::string& digestFolder = {});

// A name for the files of a digest database: letters, digits and "_" only, so that no name leaves its folder.
bool ValidDigestName(std::string_view name);
// The name proposed from an enzyme and a mass file: four characters of each, anything else than a letter or
// digit made "_".
std::string ProposedDigestName(std::string_view enzyme, std::string_view massFile);

// The data files of a build: the database, and after a "PIR1..." file its PIR2..PIR4 siblings that exist.
std::vector<std::string> DigestDataFiles(const std::string& databasePath);

struct DigestBuildRequest {
    std::string databasePath;
    std::string base;                 // output folder + name
    std::string enzyme;               // name written to ".INF"
    std::string condition;            // the cleavage specificity
    int formatOverride = 0;           // 1..6, else detect
    std::string comment;
    std::string massFile;
    bool peptideList = false;
    // Called every 500 entries and at the end with the entries done; false cancels after the current entry.
    std::function<bool(int64_t entries)> progress;
    // Test hook: writes fail once this many bytes went out (0 = never).
    uint64_t failAfterBytes = 0;
    // Test hook: called as the set is put in place, with "locked" and then the extension of each file renamed
    // ("DA2", "NAM", "TXT", "INF"); a test ends the process there to stand for a kill at that moment.
    std::function<void(std::string_view step)> replacing;
};

enum class DigestBuildStatus { Done, Aborted, Failed };

struct DigestBuildResult {
    DigestBuildStatus status = DigestBuildStatus::Failed;
    std::string error;   // "Error in cleavage definition!..." or the write or read failure
    int64_t entries = 0;
    int64_t peptides = 0;
    uint64_t da2Bytes = 0;
    int dataFiles = 0;
    int64_t capped = 0;      // proteins cut to 4,000 peptides or with a value past the 32-bit fields
    bool wideNames = false;
    int formatCode = 0;
    DigestInfo info;
};

// Builds into temporary files of this process (".NAME.DA2.tmp-PID-XXXXXXXX"...) and puts them in place as a set
// at the end, under a lock on the folder, so that of two runs at once the files left are the one run's or the
// other's. A cancelled, failed or killed build leaves the previous database at `base` as it was; a later build
// removes the temporaries a killed one left.
DigestBuildResult BuildDigestDatabase(const DigestBuildRequest& request, const MassTable& table);

}  // namespace korva
