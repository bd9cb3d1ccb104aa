/*
 * Searches a digest database for proteins whose mass lies within a window around a given mass,
 * counting each protein either whole or without its methionine, and formats the hits.
 * RunProteinMassSearch reads the .INF and walks every protein of the .DA2, keeping the closest
 * hits in a bounded heap. It checks the walked count against the .INF and reads the kept hits'
 * names from the .NAM or .NAM64. When the methionine check is on, it then settles each hit's form
 * from the first residue of its sequence. ProteinMassLine and ProteinMassPrintLines turn the
 * sorted hits into report lines.
 */
#include "dbsearch/protein_mass_search.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <queue>

#include "core/mass_file.h"
#include "core/sequence_record.h"
#include "dbsearch/digest_search_scan.h"
#include "dbsearch/fasta_database.h"
#include "platform/text_util.h"

namespace korva {

namespace fs = std::filesystem;

// The deviation must stay under 1% of the mass: 50000 Da allows at most 499 Da, since 500 × 100
// reaches 50000.
std::string CheckProteinMassInput(int64_t massDa, int64_t precisionDa) {
    if (massDa <= 0 || precisionDa <= 0) return "Both mass values have to be larger than zero!";
    if (precisionDa * 100 >= massDa) return "Deviation too high";
    return {};
}

namespace {

int64_t absolute(int64_t v) { return v < 0 ? -v : v; }

// The key a hit is kept and listed by: the smaller deviation of the forms in the window, then database order.
struct Closer {
    // As the heap's ordering, this puts the farthest hit on top and, among equal deviations, the
    // higher protein number.
    bool operator()(const ProteinMassHit& a, const ProteinMassHit& b) const {
        const int64_t da = absolute(a.deviation), db = absolute(b.deviation);
        return da != db ? da < db : a.protein < b.protein;
    }
};

// The names of the hits, read record by record: a search keeps at most 400, so the ".NAM" is not read whole.
bool readNames(const std::string& base, int64_t entries, std::vector<ProteinMassHit>& hits, std::string& error) {
    // A .NAM64 next to the base is preferred. Only that file has a head, which is copied in front
    // of each record so ParseNam sees a one-record file.
    std::error_code ec;
    const bool wide = fs::exists(base + ".NAM64", ec);
    const std::string path = base + (wide ? ".NAM64" : ".NAM");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string head;
    if (wide) {
        head.resize(kNam64HeadSize);
        if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) {
            error = path + " is too short";
            return false;
        }
    }
    const size_t size = wide ? kNam64RecordSize : kNamRecordSize;
    // The size must be exactly the head plus one record per .INF entry, or the record offsets
    // would not match protein numbers.
    if (fs::file_size(path, ec) != head.size() + size * static_cast<uint64_t>(entries) || ec) {
        error = path + " does not match " + base + ".INF";
        return false;
    }
    for (ProteinMassHit& hit : hits) {
        std::string bytes = head;
        bytes.resize(head.size() + size);
        // clear() resets any failure state left by the previous read so the seek takes effect;
        // protein numbers start at 1, so protein 1 sits right after the head.
        in.clear();
        in.seekg(static_cast<std::streamoff>(head.size() + size * static_cast<uint64_t>(hit.protein - 1)));
        if (!in.read(bytes.data() + head.size(), static_cast<std::streamsize>(size))) {
            error = path + " has no record for protein " + std::to_string(hit.protein);
            return false;
        }
        std::optional<std::vector<NamRecord>> names = ParseNam(bytes, wide, &error);
        if (!names || names->size() != 1) {
            error = path + ", protein " + std::to_string(hit.protein) + ": " + error;
            return false;
        }
        hit.name = std::move(names->front());
        hit.name.accession = std::string(trimTrailingBlanks(hit.name.accession));
        hit.name.description = std::string(trimTrailingBlanks(hit.name.description));
    }
    return true;
}

char entryFirstResidue(const ProteinMassHit& hit, const DigestInfo& info) {
    // Returns 0, meaning the first residue is unknown, when the data file number is outside
    // 1..dataFiles, or when the entry cannot be read or has no residues.
    if (hit.name.dataFile < 1 || static_cast<size_t>(hit.name.dataFile) > info.dataFiles.size()) return 0;
    SequenceRecord record;
    std::string error;
    if (!ReadEntryAt(info.dataFiles[static_cast<size_t>(hit.name.dataFile - 1)], static_cast<int64_t>(hit.name.offset),
                     record, error) ||
        record.length < 1)
        return 0;
    return record.residues[0];
}

}  // namespace

int32_t DatabaseMetMilli(const DigestInfo& info, const std::string& systemFolder, const MassTable& fallback) {
    // The database's own mass file, laid over a copy of the fallback table, gives the average Met
    // mass when it exists and that mass is positive. Otherwise the fallback's mass is used, and
    // kDefaultMetMilli last.
    if (!info.massFile.empty() && !systemFolder.empty()) {
        const fs::path path = fs::path(systemFolder) / info.massFile;
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) {
            MassTable table = fallback;
            LoadMassFile(table, path.string());
            const int32_t met = table.entryFor('M').milliMass[kAverageMass];
            if (met > 0) return met;
        }
    }
    const int32_t met = fallback.entryFor('M').milliMass[kAverageMass];
    return met > 0 ? met : kDefaultMetMilli;
}

ProteinMassResult RunProteinMassSearch(const ProteinMassRequest& request, const ProteinMassOptions& options) {
    ProteinMassResult result;
    result.error = CheckProteinMassInput(request.massDa, request.precisionDa);
    if (!result.error.empty()) return result;
    // The walk below checks every count of the ".DA2" as it goes; a separate walk of the counts first, as the
    // on-line test makes, would cost a seek per protein.
    std::string why;
    const std::optional<DigestInfo> info = ReadDigestInfo(request.base + ".INF", &why, request.digestFolder);
    if (!info) {
        result.error = why;
        return result;
    }
    result.info = *info;

    // All masses here are in thousandths of a Da. For 50000 Da ± 5 the window is
    // 49,995,000..50,005,000, bounds excluded. A protein also counts without methionine when its
    // mass minus met falls inside the window.
    const int64_t target = request.massDa * 1000;
    const int64_t low = (request.massDa - request.precisionDa) * 1000;
    const int64_t high = (request.massDa + request.precisionDa) * 1000;
    const int64_t met = request.metMilli;
    // The 400 closest so far, the farthest on top; a protein past the cap replaces it only when strictly closer,
    // so ties keep the earlier protein.
    std::priority_queue<ProteinMassHit, std::vector<ProteinMassHit>, Closer> kept;
    const DigestScanStatus scan = WalkDigestProteins(request.base + ".DA2", options.cancel, [&](const DigestProteinView& p) {
        const int64_t m = p.record[1];
        ++result.proteins;
        if (options.progress && result.proteins % 2000 == 0) options.progress(result.proteins, result.found);
        ProteinMassHit hit;
        hit.fullInWindow = m > low && m < high;
        hit.metLessInWindow = request.metCheck && m > low + met && m < high + met;
        if (!hit.fullInWindow && !hit.metLessInWindow) return;
        hit.protein = p.protein;
        hit.proteinMass = p.record[1];
        hit.position = p.position;
        // With met 131,000, a protein of 50,130,000 lies outside the full window, but at
        // 49,999,000 without Met it is inside, so its deviation is -1,000.
        const int64_t full = m - target, metLess = m - met - target;
        // Until the sequence is read, the closer form stands for the hit.
        hit.metRemoved = !hit.fullInWindow || (hit.metLessInWindow && absolute(metLess) < absolute(full));
        hit.deviation = static_cast<int32_t>(hit.metRemoved ? metLess : full);
        // found counts every protein in a window, whether kept or not, so it can exceed the number
        // kept.
        ++result.found;
        if (kept.size() < static_cast<size_t>(kMaxProteinMassHits)) {
            kept.push(std::move(hit));
        } else if (Closer{}(hit, kept.top())) {
            kept.pop();
            kept.push(std::move(hit));
        }
    });
    result.cancelled = scan.cancelled;
    if (!scan.ok && !scan.cancelled) {
        result.error = request.base + ".DA2: " + scan.error;
        return result;
    }
    // A finished walk must have seen exactly the .INF's entry count; a cancelled one is accepted
    // as far as it got.
    if (!result.cancelled && result.proteins != result.info.entries) {
        result.error = request.base + ".DA2 does not match " + request.base + ".INF";
        return result;
    }
    result.tooMany = result.found >= kMaxProteinMassHits;
    result.hits.reserve(kept.size());
    while (!kept.empty()) {
        result.hits.push_back(kept.top());
        kept.pop();
    }
    // The hits are sorted by protein number, so the names are read moving forward through the
    // file.
    std::sort(result.hits.begin(), result.hits.end(),
              [](const ProteinMassHit& a, const ProteinMassHit& b) { return a.protein < b.protein; });
    // On a name read failure, result.error is set and ok stays false.
    if (!readNames(request.base, result.info.entries, result.hits, result.error)) return result;

    if (request.metCheck) {
        // options.firstResidue, when set, is used instead of reading each sequence from its data
        // file.
        const auto first = options.firstResidue ? options.firstResidue : entryFirstResidue;
        std::vector<ProteinMassHit> judged;
        for (ProteinMassHit& hit : result.hits) {
            const char c = first(hit, result.info);
            // An unknown first residue keeps the provisional form chosen during the walk.
            if (c != 0) {
                // A protein that starts with methionine is judged without it, any other with its full mass.
                const bool withoutMet = c == 'M' || c == 'm';
                // A hit whose settled form lies outside the window is dropped and counted, and its
                // deviation is recomputed from the settled form.
                if (withoutMet ? !hit.metLessInWindow : !hit.fullInWindow) {
                    ++result.droppedByMet;
                    continue;
                }
                hit.metRemoved = withoutMet;
                hit.deviation = static_cast<int32_t>(hit.proteinMass - (withoutMet ? met : 0) - target);
            }
            judged.push_back(std::move(hit));
        }
        result.hits = std::move(judged);
    }
    // The sort is stable, so hits of equal distance keep their protein-number order.
    std::stable_sort(result.hits.begin(), result.hits.end(), [](const ProteinMassHit& a, const ProteinMassHit& b) {
        return absolute(a.deviation) < absolute(b.deviation);
    });

    char line[160];
    const auto hits = static_cast<long long>(result.hits.size());
    if (result.tooMany)
        std::snprintf(line, sizeof line, "Error, too many hits!");
    else if (result.droppedByMet > 0)
        std::snprintf(line, sizeof line, "%lld proteins searched - %lld hits (%lld without Met check)",
                      static_cast<long long>(result.proteins), hits, hits + static_cast<long long>(result.droppedByMet));
    else
        std::snprintf(line, sizeof line, "%lld proteins searched - %lld hits", static_cast<long long>(result.proteins), hits);
    result.status = line;
    result.ok = true;
    return result;
}

std::string ProteinMassLine(int number, const ProteinMassHit& hit) {
    char line[96];
    // The mass is rounded to whole Da and the deviation truncated toward zero: 50,130,499 prints
    // 50130, and -1,999 prints -1.
    std::snprintf(line, sizeof line, "%3d%7d Da%5d  ", number, static_cast<int>((int64_t{hit.proteinMass} + 500) / 1000),
                  static_cast<int>(hit.deviation / 1000));
    return line + hit.name.description;
}

std::vector<std::string> ProteinMassPrintLines(const ProteinMassRequest& request, const ProteinMassResult& result,
                                               const std::string& databaseName) {
    std::vector<std::string> lines = {
        "Searching for: " + std::to_string(request.massDa) + " Da",
        "Max. deviation: " + std::to_string(request.precisionDa),
        "Protein mass database search",
        std::to_string(result.hits.size()) + " hits",
        "Protein database:" + databaseName + "  (" + std::to_string(result.info.entries) + " proteins)",
        "",
        kProteinMassHeading,
    };
    int number = 0;
    // Hits are numbered from 1 in their listed order, after the fixed heading lines.
    for (const ProteinMassHit& hit : result.hits) lines.push_back(ProteinMassLine(++number, hit));
    return lines;
}

}  // namespace korva
