#pragma once
// A small digest database and searches over it for the result tests: three proteins digested with trypsin, and
// a search whose measured masses are chosen runs of their peptides.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "dbsearch/digest_database.h"
#include "dbsearch/digest_result.h"
#include "dbsearch/digest_search_scan.h"
#include "platform/number_format.h"
#include "tests/test_support.h"

namespace korva::test {

class DigestResultFixture {
public:
    // P1 holds AAK EGGK GGR, whose run of three is measured; P2 and P3 share two peptides with P1.
    static constexpr const char* kFasta =
        ">P1 first protein OS=Test\n"
        "MSTLLKAAKEGGKGGRWQELMIKDTYPAGRNVLSDEFHGK\n"
        ">P2 second protein\n"
        "MSTLLKNVLSDEFHGKPPWWYR\n"
        ">P3 third protein\n"
        "QDLLIPTNRMSTLLKHHAQWER\n";

    DigestResultFixture() : table(defaultMassTable()) {
        fasta = folder.write("test.fasta", kFasta);
        DigestBuildRequest request;
        request.databasePath = fasta;
        request.base = folder.file("TEST_TRYP");
        request.enzyme = "Trypsin";
        request.condition = "/K/R-\\P";
        request.comment = "three proteins";
        build = BuildDigestDatabase(request, table);
        base = request.base;
        info = *ReadDigestInfo(base + ".INF");
        proteins = *ParseDa2(readFile(base + ".DA2"));
    }

    // The measured mass of the run of `length` peptides from `start` (1-based) of protein `p` (1-based), in
    // Da, shifted by `ppm`.
    double runMass(int p, int start, int length, double ppm = 0) const {
        const auto runs = FormRunCandidates(proteins[static_cast<size_t>(p - 1)].peptides, length - 1, 18015);
        const size_t n = proteins[static_cast<size_t>(p - 1)].peptides.size();
        const RunCandidate& c = runs[static_cast<size_t>(length - 1) * n + static_cast<size_t>(start - 1)];
        return c.average / 1000.0 * (1 + ppm * 1e-6);
    }

    // A search of `masses` with the record's other values as given, run as the engine runs it, names filled.
    SavedDigestResult search(const std::vector<double>& masses, DigestSearchRecord record = defaultRecord()) const {
        for (size_t k = 0; k < masses.size(); ++k) {
            record.rows[k].mass = masses[k];
            record.rows[k].ok = 1;
        }
        record.database = base + ".DA2";
        record.options |= kSearchOptionOnLine;
        record.info = "fixture";
        PrepareMassRows(record);
        const int32_t water = static_cast<int32_t>(roundHalfEven(1000.0 * table.entries[0].mass[kAverageMass]));
        DigestScorer scorer(record, water);
        DigestRanking ranking;
        DigestSearchCounters counters;
        ScanDigestProteins(base + ".DA2", scorer, {}, {}, [&](const DigestCandidate& c) { ranking.push(c); },
                           counters);
        SavedDigestResult r;
        r.database = info;
        r.record = record;
        FillResultTable(base + ".DA2", scorer, ranking, r.table);
        r.table.proteinsInDatabase = counters.proteins;
        r.table.proteinsSearched = counters.proteinsSearched;
        const auto names = *ParseNam(readFile(base + ".NAM"), false);
        for (int k = 0; k < r.table.filled; ++k) {
            ProteinScore& p = r.table.slot(k + 1);
            const NamRecord& n = names[static_cast<size_t>(p.proteinNumber - 1)];
            p.accession = std::string(trimmed(n.accession));
            p.description = std::string(trimmed(n.description));
            p.dataFile = static_cast<uint8_t>(n.dataFile);
            p.entryOffset = n.offset;
            int64_t ppm = 0;
            for (const DigestMatch& m : p.matches) ppm += std::abs(m.ppm);
            if (!p.matches.empty()) p.meanPpm = static_cast<int32_t>(ppm / static_cast<int64_t>(p.matches.size()));
        }
        r.elapsedMs = 1250;
        return r;
    }

    static DigestSearchRecord defaultRecord() {
        DigestSearchRecord record;
        record.lowMass = 0;
        record.highMass = 1000;
        record.minHits = 1;
        record.overlaps = 2;
        record.tolerance.value = 0.01;   // 100 ppm
        record.tolerance.floor = 0.01;
        record.optimize = 0;
        return record;
    }

    static std::string trimmed(const std::string& s) {
        const size_t end = s.find_last_not_of(' ');
        return end == std::string::npos ? std::string() : s.substr(0, end + 1);
    }

    ScratchFolder folder;
    MassTable table;
    std::string fasta;
    std::string base;
    DigestBuildResult build;
    DigestInfo info;
    std::vector<DigestProtein> proteins;
};

}  // namespace korva::test
