/*
 * Runs a digest mass search from a search record to a result table. ChooseDigestDatabase resolves
 * the record's path to a digest database base, building one from a raw FastA file when it is
 * missing or stale. RunDigestSearch checks the base's files, scans the ".DA2" with a DigestScorer
 * into a DigestRanking and fills the table from it. It then edits each table slot in place, in
 * order: names from the name file, accession and pI from the entry itself, and the mean ppm. Only
 * a search that was not cancelled goes on to the residue-tag and ladder bonuses, which read each
 * slot's entry again.
 */
#include "dbsearch/digest_search.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/isoelectric_point.h"
#include "dbsearch/fasta_database.h"
#include "seqio/database_entry.h"
#include "digest/cleavage_rules.h"
#include "platform/byte_io.h"
#include "platform/file_head.h"
#include "platform/number_format.h"

namespace korva {

namespace fs = std::filesystem;

namespace {

// Index k of a composition count is the position of its residue letter in this string; letters not
// in it are never counted.
constexpr std::string_view kCompositionOrder = "DNTSEQPGAVCMILYFKHWR";
// A tag is only looked for in at most this many residues from the start of its stretch.
constexpr size_t kTagRangeLimit = 255;
constexpr int kLadderEntries = 22;   // the mass classes of ladders come from the first 22 residue entries

// The cast to unsigned char keeps toupper defined for bytes above 127.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Name-file fields are fixed width, so spaces and NUL bytes at the end are padding.
std::string trimmedRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Does nothing when the caller gave no status hook.
void say(const DigestSearchHooks& hooks, std::string_view text) {
    if (hooks.status) hooks.status(text);
}

// Without a cancel flag a search is never cancelled.
bool cancelled(const DigestSearchHooks& hooks) { return hooks.cancel && hooks.cancel->load(); }

// The peptides of one protein read again from the ".DA2".
std::vector<int32_t> proteinRecord(const std::string& da2Path, int64_t position, int32_t peptides) {
    // A record is n, the protein mass, then n pairs of int32s. Clamping keeps a bad count from
    // sizing the buffer, and a negative count still leaves room for the two head values.
    std::vector<int32_t> record(2 + 2 * static_cast<size_t>(std::clamp(peptides, 0, kMaxDigestPeptides)));
    std::ifstream in(da2Path, std::ios::binary);
    // `position` counts int32s, not bytes.
    in.seekg(static_cast<std::streamoff>(position * 4));
    // A short read, such as a position past the end of the file, gives an empty record.
    if (!in.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size() * 4))) return {};
    swapLittleEndianInt32s(record.data(), record.size());
    // The stored peptide count must match the one the table slot carries, or the record is treated
    // as unreadable.
    if (record[0] != peptides) return {};
    return record;
}

// Accession, description, data file and offset of protein p from ".NAM" (45-byte records) or ".NAM64".
struct NameFile {
    // Opened once and reused for every slot, since read seeks before each record.
    std::ifstream in;
    bool wide = false;
    // The whole records the file holds; a trailing partial record is not counted.
    uint64_t records = 0;
    bool open(const std::string& base) {
        std::error_code ec;
        // A ".NAM64" present beside the ".NAM" takes precedence.
        wide = fs::exists(base + ".NAM64", ec);
        const std::string path = base + (wide ? ".NAM64" : ".NAM");
        const uint64_t size = fs::file_size(path, ec);
        if (ec) return false;
        in.open(path, std::ios::binary);
        if (!in) return false;
        const uint64_t head = wide ? kNam64HeadSize : 0;
        // Checking the size first keeps the unsigned subtraction from wrapping on a file shorter
        // than its head.
        records = size < head ? 0 : (size - head) / (wide ? kNam64RecordSize : kNamRecordSize);
        return true;
    }
    // Protein numbers are 1-based. Layout: bytes 0..9 accession, 10..39 description, 40 the data
    // file number, then the entry offset in 4 bytes (".NAM") or 8 bytes (".NAM64").
    bool read(int64_t protein, ProteinScore& score) {
        if (protein < 1 || static_cast<uint64_t>(protein) > records) return false;
        const size_t size = wide ? kNam64RecordSize : kNamRecordSize;
        const uint64_t at = (wide ? kNam64HeadSize : 0) + size * static_cast<uint64_t>(protein - 1);
        char b[kNam64RecordSize];
        // Clears a failbit left by an earlier failed read so that this seek can work.
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(b, static_cast<std::streamsize>(size))) return false;
        score.accession = trimmedRight(std::string(b, 10));
        score.description = trimmedRight(std::string(b + 10, 30));
        score.dataFile = static_cast<uint8_t>(b[40]);
        score.entryOffset = loadLe(b + 41, wide ? 8 : 4);
        return true;
    }
};

// Counts each residue, in either case, at its index in kCompositionOrder. For example, "aCx" gives
// 1 at A's index and 1 at C's index, and X is ignored.
std::array<int, 20> composition(std::string_view residues) {
    std::array<int, 20> counts{};
    for (char c : residues) {
        const size_t k = kCompositionOrder.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (k != std::string_view::npos) ++counts[k];
    }
    return counts;
}

// The entry of a result slot as the residues its digest database was made from.
bool entryResidues(const DigestInfo& info, const ProteinScore& slot, const DigestResidueFilter& filter,
                   std::string& residues) {
    // dataFile is a 1-based index into info.dataFiles, so 0 or any number past the list fails.
    if (slot.dataFile < 1 || slot.dataFile > info.dataFiles.size()) return false;
    SequenceRecord record;
    std::string error;
    if (!ReadEntryAt(info.dataFiles[slot.dataFile - 1], static_cast<int64_t>(slot.entryOffset), record, error))
        return false;
    residues.clear();
    // The filter rebuilds the residues the digest was made from, so cleavage sites found in them
    // line up with the ".DA2" peptides.
    filter.append(record.sequence(), residues);
    return true;
}

// Residue tags: the stretch of the protein whose run of peptides weighs the tagged mass must hold the tag's
// composition (letter C) or the tag itself (letter S).
void scoreResidueTags(DigestSearchResult& result, const DigestInfo& info, const DigestSearchContext& context,
                      const std::string& da2Path) {
    const DigestSearchRecord& r = result.record;
    // The sites are found with the database's own cleavage rule, so peptide p of the ".DA2" record
    // maps onto a stretch of these residues.
    const CleavageSpecificity specificity(info.condition, AllResidues(context.table));
    if (!specificity.valid()) {
        result.warnings.push_back({MessageKind::Warning, "The cleavage rule \"" + info.condition +
                                                             "\" of the digest database is not valid: residue tags "
                                                             "were not checked"});
        return;
    }
    struct Tag {
        int mass = 0;
        char letter = 0;
        std::string text;
        std::array<int, 20> counts{};
    };
    // Each Tag's `mass` field holds the index of its mass row, not a mass.
    std::vector<Tag> tags;
    for (int j = 0; j < r.massCount; ++j) {
        const MassRow& row = r.rows[static_cast<size_t>(j)];
        if (row.residues.empty() || (row.tagLetter != 'C' && row.tagLetter != 'S' && row.tagLetter != 'N')) continue;
        tags.push_back({j, row.tagLetter, upper(row.residues), composition(row.residues)});
    }
    const DigestResidueFilter filter(context.table);
    const int64_t water = WaterMilliDalton(context.table);
    // Runs of up to four consecutive peptides are tried, whatever overlaps the record asks for.
    const int overlaps = std::clamp<int>(r.overlaps, 0, 3);
    std::string residues;
    std::vector<int32_t> sites;
    for (int s = 0; s < result.table.filled; ++s) {
        ProteinScore& slot = result.table.slots[static_cast<size_t>(s)];
        if (!entryResidues(info, slot, filter, residues)) continue;   // an entry not there earns nothing
        specificity.findSites(residues, sites);
        // A record that does not match the slot's peptide count leaves the slot unscored.
        const std::vector<int32_t> record = proteinRecord(da2Path, slot.position, slot.peptides);
        if (record.empty()) continue;
        const int32_t n = record[0];
        // Peptide p (1-based) runs from peptideStart(p) to peptideEnd(p) (exclusive); the last ends with the entry.
        auto peptideStart = [&](int32_t p) -> size_t {
            // Peptide 1 starts at residue 0 and peptide p starts at cleavage site p - 2. Positions
            // are clamped to the residue count, so a site list shorter than n still gives valid
            // offsets.
            if (p <= 1) return 0;
            return p - 2 < static_cast<int32_t>(sites.size()) ? std::min<size_t>(sites[p - 2], residues.size()) : residues.size();
        };
        // The last peptide, or one past the found sites, ends with the entry.
        auto peptideEnd = [&](int32_t p) -> size_t {
            if (p >= n || p - 1 >= static_cast<int32_t>(sites.size())) return residues.size();
            return std::min<size_t>(sites[p - 1], residues.size());
        };
        for (const Tag& tag : tags) {
            const MassRow& row = r.rows[static_cast<size_t>(tag.mass)];
            // When no run falls in the window, only the first residue is searched for the tag.
            size_t from = 0, to = std::min<size_t>(1, residues.size());
            for (int32_t i = 1; i <= n; ++i) {
                int64_t sum = 0;
                // Length never runs past peptide n. For example, with n = 3 and overlaps = 1, the
                // runs are (1,1), (1,2), (2,1), (2,2) and (3,1).
                for (int32_t length = 1; length <= std::min(n - i, overlaps) + 1; ++length) {
                    // The first value of peptide pair k sits at index 2k and is summed as the
                    // average mass.
                    sum += record[2 * (i + length - 1)];
                    // One water is taken off per joint. For example, peptides of 1000000 and
                    // 1500000 mDa with water 18015 give 2481985.
                    const int64_t average = sum - (length - 1) * water;
                    if (average >= row.windowLow && average <= row.windowHigh) {
                        // A later matching run overwrites an earlier one, so the last run in the
                        // loop order whose mass lies in the window decides the stretch.
                        from = peptideStart(i);
                        to = std::max(from, peptideEnd(i + length - 1));
                    }
                }
            }
            // from and to never pass the residue count, so substr below stays in range.
            to = std::min(to, from + kTagRangeLimit);
            const std::string_view range = std::string_view(residues).substr(from, to - from);
            if (tag.letter == 'C') {
                const std::array<int, 20> held = composition(range);
                bool holds = true;
                // The composition holds only if every residue is present at least as often as in
                // the tag. Each tag that holds adds its bonus once per slot.
                for (size_t k = 0; k < held.size(); ++k) holds &= held[k] >= tag.counts[k];
                if (holds) slot.score += r.compositionBonus;
            } else if (tag.letter == 'S') {
                // The tag text was uppercased, so the match is against the tag in capitals.
                if (range.find(tag.text) != std::string_view::npos) slot.score += r.sequenceBonus;
            }
        }
    }
}

// Maps each letter to the rounded integer mass of the first of the first 22 table entries with
// that code. Letters with no entry map to 0, and anything not a letter is dropped, so residues of
// equal nominal mass compare equal.
std::vector<int> massClasses(const MassTable& table, std::string_view text) {
    std::vector<int> classes;
    classes.reserve(text.size());
    for (char c : text) {
        const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (code < 'A' || code > 'Z') continue;
        int nominal = 0;
        for (int e = 0; e < kLadderEntries; ++e)
            if (table.entries[static_cast<size_t>(e)].code == code) {
                nominal = static_cast<int>(roundHalfEven(table.entries[static_cast<size_t>(e)].mass[kIntegerMass]));
                break;
            }
        classes.push_back(nominal);
    }
    return classes;
}

// Adds sequenceBonus to a slot once for each ladder whose mass classes occur in its entry, read
// forwards or backwards.
void scoreLadders(DigestSearchResult& result, const DigestInfo& info, const DigestSearchContext& context,
                  bool onLine, const DigestSearchHooks& hooks) {
    const DigestSearchRecord& r = result.record;
    // Ladders need the entries' residues, so an off-line database gets an error message and no
    // ladder points.
    if (!onLine) {
        result.warnings.push_back({MessageKind::Error, "Cannot search for sequence ladders\rDatabase not on-line"});
        return;
    }
    std::error_code ec;
    if (info.dataFiles.size() != 1 || !fs::exists(info.dataFiles[0], ec)) {
        result.warnings.push_back({MessageKind::Warning, "Sequence ladders were not searched: they are looked for in a "
                                                         "database of one data file only, and this one has " +
                                                             std::to_string(info.dataFiles.size())});
        return;
    }
    say(hooks, "Sequence ladders");
    std::vector<std::pair<std::vector<int>, std::vector<int>>> ladders;
    // Ladders beyond kMaxLadderTags are ignored, as are tags with no letters, which would match
    // anywhere.
    for (int k = 0; k < std::min<int>(r.ladderCount, kMaxLadderTags); ++k) {
        std::vector<int> forward = massClasses(context.table, r.ladderTags[static_cast<size_t>(k)]);
        if (forward.empty()) continue;
        std::vector<int> reversed(forward.rbegin(), forward.rend());
        ladders.emplace_back(std::move(forward), std::move(reversed));
    }
    const DigestResidueFilter filter(context.table);
    std::string residues;
    for (int s = 0; s < result.table.filled; ++s) {
        // Reports status every tenth slot, counting the slots still left.
        if (s % 10 == 0) say(hooks, "Sequence ladders: " + std::to_string(result.table.filled - s) + " proteins left");
        ProteinScore& slot = result.table.slots[static_cast<size_t>(s)];
        // Only entries of data file 1 are read, matching the one-data-file check above.
        if (slot.dataFile != 1 || !entryResidues(info, slot, filter, residues)) continue;
        const std::vector<int> sequence = massClasses(context.table, residues);
        for (const auto& [forward, reversed] : ladders) {
            auto holds = [&](const std::vector<int>& tag) {
                // Matches a contiguous run of mass classes, not a scattered one.
                return std::search(sequence.begin(), sequence.end(), tag.begin(), tag.end()) != sequence.end();
            };
            if (holds(forward) || holds(reversed)) slot.score += r.sequenceBonus;
        }
    }
}

// `ext` must be given with its dot and in capitals; the path's extension is compared in any case.
bool hasExtension(const std::string& path, std::string_view ext) {
    const std::string e = fs::path(path).extension().string();
    return upper(e) == ext;
}

}  // namespace

int32_t WaterMilliDalton(const MassTable& table) {
    // For example, an average mass of 18.0153 gives 18015 mDa.
    return static_cast<int32_t>(roundHalfEven(table.entries[0].mass[kAverageMass] * 1000));
}

std::string RawFastaDigestBase(const std::string& fastaPath, std::string_view enzymeName) {
    const fs::path path(fastaPath);
    // For example, "/data/human.fasta" with "Trypsin" gives "/data/humaTryp". Bytes above 127 are
    // negative as char here and become "_" too.
    std::string name = path.stem().string().substr(0, 4) + std::string(enzymeName.substr(0, 4));
    // The name comes from a file name and an enzyme name typed by the user: nothing of it may lead elsewhere.
    for (char& c : name)
        if (!(c > 0 && std::isalnum(static_cast<unsigned char>(c)))) c = '_';
    // Only an empty stem together with an empty enzyme name reaches this.
    if (name.empty()) name = "digest";
    return (path.parent_path() / name).string();
}

bool RawFastaDigestCurrent(const std::string& base, const std::string& fastaPath, std::string_view condition,
                           std::string_view massFile, std::string_view cysState, std::string* why) {
    // Returns false from the caller and, when `why` is given, stores the reason for the first
    // check that failed.
    auto no = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    std::error_code ec;
    const auto da2Time = fs::last_write_time(base + ".DA2", ec);
    if (ec) return no("there is no " + base + ".DA2");
    const auto fastaTime = fs::last_write_time(fastaPath, ec);
    // Equal times count as stale, and so does a FastA file whose time cannot be read.
    if (ec || !(fastaTime < da2Time)) return no(fastaPath + " is newer than its digest database");
    const std::optional<DigestInfo> info = ReadDigestInfo(base + ".INF");
    if (!info) return no(base + ".INF cannot be read");
    // A set with no identity skips the set check and is judged by its ".INF" alone.
    if (HasDigestSetIdentity(*info))
        if (const std::string mixed = CheckDigestSet(base, *info); !mixed.empty()) return no(mixed);
    if (info->dataFiles.size() != 1 || !fs::equivalent(info->dataFiles[0], fastaPath, ec))
        return no("the digest database at " + base + " was made from another database");
    // Only the first 20 characters of the cleavage rule are compared.
    if (info->condition != condition.substr(0, 20)) return no("the digest database was made with another enzyme");
    // Mass files are compared by file name only, case-insensitively and to 40 characters, so the
    // same name in another folder counts as the same file.
    const std::string wantedMass = upper(fs::path(std::string(massFile)).filename().string().substr(0, 40));
    if (upper(info->massFile) != wantedMass) return no("the digest database was made with another mass file");
    if (info->spare1 != cysState) return no("the digest database was made with another cysteine state");
    return true;
}

DigestDatabaseChoice ChooseDigestDatabase(const DigestSearchRecord& record, const DigestSearchContext& context,
                                          const DigestSearchHooks& hooks) {
    DigestDatabaseChoice choice;
    const std::string& path = record.database;
    std::error_code ec;
    const std::string stem = (fs::path(path).parent_path() / fs::path(path).stem()).string();
    if (path.empty()) {
        choice.error = "No database chosen";
        return choice;
    }
    // An explicit digest-database extension is taken as is, without any check that the files
    // exist.
    if (hasExtension(path, ".DA2") || hasExtension(path, ".INF") || hasExtension(path, ".NAM")) {
        choice.base = stem;
        choice.ok = true;
        return choice;
    }
    // A path given without extension is its own base.
    if (fs::exists(path + ".INF", ec) || fs::exists(path + ".DA2", ec)) {
        choice.base = path;
        choice.ok = true;
        return choice;
    }
    // Small LF files leave the format undetermined (0) although they are FastA: a header near the start will do.
    const std::string head = readFileHead(path, kDigestDetectionBytes).value_or("");
    // Accepts a '>' at the very start or at the start of any later line within the bytes read.
    const bool header = (!head.empty() && head[0] == '>') || head.find("\n>") != std::string::npos;
    const int format = DetectDigestFormat(head, fs::path(path).filename().string());
    // Anything that is not a recognisable FastA is passed on as a base with ok set; the search's
    // own file checks then report what is missing.
    if (!fs::is_regular_file(path, ec) || !header || format < kFormatUndetermined || format > kFormatSwiss) {
        choice.base = stem;   // the checks of the search say what is missing
        choice.ok = true;
        return choice;
    }
    choice.rawFasta = true;
    // Raw FastA files are digested with the record's enzyme, chosen by its number in the settings'
    // list.
    const CleavageRule& enzyme = context.enzymes.slot(record.enzymeNumber);
    if (enzyme.specificity.empty()) {
        choice.error = "No enzyme " + std::to_string(record.enzymeNumber) + " to digest " + path + " with";
        return choice;
    }
    choice.base = RawFastaDigestBase(path, enzyme.name);
    choice.ok = true;
    // With the keep bit, whatever is at the base is searched, even if it is stale or absent.
    if ((record.mode & kSearchModeKeepDigestDatabase) != 0) return choice;
    if (RawFastaDigestCurrent(choice.base, path, enzyme.specificity, context.massFile, CysStateTag(context.table)))
        return choice;
    say(hooks, "Making digest database");
    DigestBuildRequest request;
    request.databasePath = path;
    request.base = choice.base;
    request.enzyme = enzyme.name;
    request.condition = enzyme.specificity;
    request.comment = "Auto generated";
    request.massFile = context.massFile;
    // Returning false stops the build as soon as the cancel flag is set.
    request.progress = [&](int64_t) { return !cancelled(hooks); };
    const DigestBuildResult built = BuildDigestDatabase(request, context.table);
    if (built.status != DigestBuildStatus::Done) {
        choice.ok = false;
        // A cancelled build is reported plainly; any other failure passes on the builder's
        // message.
        choice.error = built.status == DigestBuildStatus::Aborted ? "Database aborted" : built.error;
        return choice;
    }
    choice.built = true;
    return choice;
}

DigestSearchResult RunDigestSearch(const DigestSearchRecord& input, const DigestSearchContext& context,
                                   const DigestSearchHooks& hooks) {
    DigestSearchResult result;
    // The record is copied so that PrepareMassRows and the on-line bit change only the result's
    // copy.
    result.record = input;
    DigestSearchRecord& record = result.record;
    PrepareMassRows(record);

    const DigestDatabaseChoice choice = ChooseDigestDatabase(record, context, hooks);
    result.base = choice.base;
    if (!choice.ok) {
        result.error = choice.error;
        return result;
    }
    const std::string& base = choice.base;
    std::error_code ec;
    // Each missing or unreadable file ends the search with ok left false and only the error filled
    // in.
    if (!fs::exists(base + ".INF", ec)) {
        result.error = "File " + base + ".INF is missing" + "\rCannot perform search\rRecreating index files";
        return result;
    }
    const std::string da2Path = base + ".DA2";
    if (!fs::exists(da2Path, ec)) {
        result.error = "Cannot locate database" + base + ".DA2";
        return result;
    }
    std::string why;
    const std::optional<DigestInfo> info = ReadDigestInfo(base + ".INF", &why, context.digestFolder);
    if (!info) {
        result.error = "File " + base + ".INF cannot be read: " + why + "\rCannot perform search";
        return result;
    }
    // A set mixed by a stopped run, or with a file of another database, would score one protein with another's
    // peptides and name it with a third's name. A set an older version made carries no identity and is searched
    // as that version searched it (the scan still refuses a damaged ".DA2").
    const bool wide = fs::exists(base + ".NAM64", ec);
    if (!fs::exists(base + (wide ? ".NAM64" : ".NAM"), ec)) {
        result.error = "The digest database " + base + " cannot be searched: its name file " + base +
                       ".NAM is missing; make the digest database again";
        return result;
    }
    if (HasDigestSetIdentity(*info))
        if (const std::string mixed = CheckDigestSet(base, *info); !mixed.empty()) {
            result.error = "The digest database " + base + " cannot be searched: " + mixed;
            return result;
        }
    // Used only as the total in progress reports.
    const int64_t fileBytes = static_cast<int64_t>(fs::file_size(da2Path, ec));

    const auto started = std::chrono::steady_clock::now();
    say(hooks, "Searching");
    // The scorer subtracts this water per joint, as the tag check does.
    const DigestScorer scorer(record, WaterMilliDalton(context.table));
    DigestRanking ranking;
    DigestScanOptions options;
    options.threads = context.threads;
    options.blockBytes = context.blockBytes;
    options.cancel = hooks.cancel;
    // Runs during the scan, so it reads the ranking while candidates are still being pushed into
    // it.
    if (hooks.progress)
        options.progress = [&](const DigestSearchCounters& c) {
            hooks.progress({c.proteins, c.proteinsSearched, info->entries, ranking.found(), ranking.maxScore(), c.bytes,
                            fileBytes});
        };
    const DigestScanStatus scan = ScanDigestProteins(
        da2Path, scorer, {}, options, [&](const DigestCandidate& c) { ranking.push(c); }, result.counters);
    if (!scan.ok) {
        result.error = "The digest database " + da2Path + " is damaged: " + scan.error;
        return result;
    }
    // A cancelled scan still fills the table from the candidates ranked so far.
    result.cancelled = scan.cancelled;
    result.found = ranking.found();
    std::string fillError;
    if (!FillResultTable(da2Path, scorer, ranking, result.table, &fillError)) {
        result.error = fillError;
        return result;
    }
    // A cancelled scan has not counted every protein, so the ".INF" total is reported instead.
    result.table.proteinsInDatabase = scan.cancelled ? info->entries : result.counters.proteins;
    result.table.proteinsSearched = result.counters.proteinsSearched;

    say(hooks, "Retrieving names");
    NameFile names;
    // If the name file cannot be opened, the slots keep no names and no warning is given.
    if (names.open(base)) {
        int64_t unnamed = 0;
        for (int s = 0; s < result.table.filled; ++s) {
            ProteinScore& slot = result.table.slots[static_cast<size_t>(s)];
            // Slots with no matches are not named, not given a pI and not counted as unnamed.
            if (slot.matchCount == 0) continue;
            if (!names.read(slot.proteinNumber, slot)) ++unnamed;
        }
        if (unnamed > 0)
            result.warnings.push_back({MessageKind::Warning, base + (names.wide ? ".NAM64" : ".NAM") +
                                                                 " holds names for " + std::to_string(names.records) +
                                                                 " proteins only: " + std::to_string(unnamed) +
                                                                 " proteins of the table have no name"});
    }
    // Every row carries its accession by the indexer's rule (the name file keeps the header's first 10
    // characters, "sp|P29972|") and its pI from the start, so the table, the saved file and its printout agree
    // with the detailed report and with retrieval; an entry whose data file is not there keeps pI 0 ("not
    // computed").
    say(hooks, "Computing pI");
    for (int s = 0; s < result.table.filled; ++s) {
        ProteinScore& slot = result.table.slots[static_cast<size_t>(s)];
        if (slot.matchCount == 0) continue;
        slot.accession = HeaderAccession(slot.accession);
        // Without its data file an entry keeps the name file's accession and a pI of 0.
        if (slot.dataFile < 1 || slot.dataFile > info->dataFiles.size()) continue;
        SequenceRecord entry;
        std::string entryError;
        if (!ReadEntryAt(info->dataFiles[slot.dataFile - 1u], static_cast<int64_t>(slot.entryOffset), entry, entryError) ||
            entry.length < 1)
            continue;
        // The entry's own header is not cut at 10 characters as the name file's copy is.
        if (!entry.id.empty()) slot.accession = HeaderAccession(entry.id);
        // The pK set is clamped to 1..3, and the pI covers the whole entry, residues 1 to its
        // length.
        slot.pI = IsoelectricPoint(context.table, entry, 1, entry.length, std::clamp(context.pkSet, 1, 3), false, false,
                                   0, 0, kSummaryPITolerance);
    }
    for (int s = 0; s < result.table.filled; ++s) {
        ProteinScore& slot = result.table.slots[static_cast<size_t>(s)];
        if (slot.matches.empty()) continue;
        int64_t sum = 0;
        // The mean of the absolute ppm errors, truncated by integer division. For example, -10, 20
        // and 5 give 35 / 3 = 11.
        for (const DigestMatch& m : slot.matches) sum += m.ppm < 0 ? -m.ppm : m.ppm;
        slot.meanPpm = static_cast<int32_t>(sum / static_cast<int64_t>(slot.matches.size()));
    }
    result.elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    result.ok = true;
    // ok is set before this return, so a cancelled search still hands back its table, without tag
    // or ladder points.
    if (result.cancelled) return result;

    const bool tags = (record.mode & kSearchModeResidueTags) != 0;
    if (tags || record.ladderCount > 0) {
        // The on-line state is written into the result's record either way, so it shows what this
        // search found.
        const bool onLine = DatabaseOnLine(base, context.digestFolder).ok;
        if (onLine) record.options |= kSearchOptionOnLine;
        else record.options = static_cast<uint16_t>(record.options & ~kSearchOptionOnLine);
        // Residue tags need the entries, so off-line they are skipped without a message.
        if (tags && onLine) {
            say(hooks, "Compos./sequences");
            scoreResidueTags(result, *info, context, da2Path);
        }
        // Runs even off line, so that scoreLadders can report that ladders could not be searched.
        if (record.ladderCount > 0) scoreLadders(result, *info, context, onLine, hooks);
    }
    return result;
}

}  // namespace korva
