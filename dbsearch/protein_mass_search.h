#pragma once
// The protein mass search: the proteins of a digest database whose average mass lies within a window around a
// measured intact-protein mass, a protein that starts with methionine optionally judged without it. Only the
// protein masses of the ".DA2" and the names of the ".NAM" are read; the data files only for the Met test.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbsearch/digest_database.h"

namespace korva {

constexpr int kMaxProteinMassHits = 400;
// The methionine residue when the database's mass file cannot be read (average, mDa).
constexpr int32_t kDefaultMetMilli = 131193;

// Empty when the mass and precision (whole Da) can be searched; otherwise the message.
std::string CheckProteinMassInput(int64_t massDa, int64_t precisionDa);

struct ProteinMassRequest {
    std::string base;            // digest database: folder + name, without extension
    int64_t massDa = 0;
    int64_t precisionDa = 0;
    bool metCheck = false;
    int32_t metMilli = kDefaultMetMilli;   // the methionine residue of the database's mass table
    std::string digestFolder;    // where moved data files are looked for
};

struct ProteinMassHit {
    int64_t protein = 0;
    int32_t proteinMass = 0;     // mDa
    int64_t position = 0;
    int32_t deviation = 0;       // mDa, of the form the hit stands for
    bool metRemoved = false;     // matched without its initiating methionine
    NamRecord name;
    // Which forms lay in the window while scanning: the sequence decides between them.
    bool fullInWindow = false;
    bool metLessInWindow = false;
};

struct ProteinMassOptions {
    const std::atomic<bool>* cancel = nullptr;
    // Every 2,000 proteins, with the proteins read and the hits so far.
    std::function<void(int64_t proteins, int64_t hits)> progress;
    // The first residue of a hit's entry, 0 when the entry cannot be read; tests stand in for the data files.
    std::function<char(const ProteinMassHit&, const DigestInfo&)> firstResidue;
};

struct ProteinMassResult {
    bool ok = false;
    bool cancelled = false;
    std::string error;
    DigestInfo info;
    int64_t proteins = 0;        // searched
    int64_t found = 0;           // hits in the window, the ones past the cap included
    bool tooMany = false;        // the cap was reached: only the closest 400 are listed
    int64_t droppedByMet = 0;
    std::vector<ProteinMassHit> hits;   // by ascending |deviation|, ties in database order
    std::string status;          // the status line of the finished search
};

// The methionine residue (average, mDa) of the mass file the database was made with, when that file is in
// `systemFolder`; else of `fallback`. The protein masses of the ".DA2" come from that file, so the Met-less form
// must too.
int32_t DatabaseMetMilli(const DigestInfo& info, const std::string& systemFolder, const MassTable& fallback);

ProteinMassResult RunProteinMassSearch(const ProteinMassRequest& request, const ProteinMassOptions& options = {});

// "%3d%7d Da%5d  %s": number, mass (whole Da, rounded), deviation (whole Da, truncated), description.
std::string ProteinMassLine(int number, const ProteinMassHit& hit);
constexpr const char* kProteinMassHeading = "  #   Mass     Dev  Sequence name";

// What a printed search says above its list, then the heading and the list: the mass, the deviation, the hit count
// and the database with its protein count.
std::vector<std::string> ProteinMassPrintLines(const ProteinMassRequest& request, const ProteinMassResult& result,
                                               const std::string& databaseName);

}  // namespace korva
