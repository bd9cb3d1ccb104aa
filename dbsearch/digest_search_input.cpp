/*
 * Converts between the digest search record and what the input dialogs show and return: limits
 * both ways, mass-grid rows both ways, and the request that "&OK" produces.
 * AcceptDigestSearchInput starts from the dialog's copy of the record, applies the limits and
 * rebuilds the mass rows from the grid. It may switch the mass file, clears per-search state,
 * drops unticked and low masses, and sorts. MultipleSearchRecord and FillMassRows apply the same
 * row rules to masses from files and to tags parsed by ParseMassTag. The pre-screen pair sends
 * grid rows through a PeakList and back, keeping residues with their mass.
 */
#include "dbsearch/digest_search_input.h"

#include <algorithm>
#include <cmath>

#include "dbsearch/mass_list_input.h"
#include "dbsearch/pml_file.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_case.h"

namespace korva {

// Returns 'S' for any value outside the three enumerators, so a stored row always gets one of the
// three letters.
char TagLetterOf(ResidueTagChoice choice) {
    switch (choice) {
    case ResidueTagChoice::Sequence: return 'S';
    case ResidueTagChoice::Composition: return 'C';
    case ResidueTagChoice::NTerminus: return 'N';
    }
    return 'S';
}

// Reverses TagLetterOf for 'C' and 'N'; every other letter, 0 and 'S' included, reads as Sequence.
ResidueTagChoice TagChoiceOf(char letter) {
    if (letter == 'C') return ResidueTagChoice::Composition;
    if (letter == 'N') return ResidueTagChoice::NTerminus;
    return ResidueTagChoice::Sequence;
}

SearchLimits LimitsOf(const DigestSearchRecord& record) {
    SearchLimits limits;
    limits.lowMass = record.lowMass;
    limits.highMass = record.highMass;
    // The dialog's field takes whole ppm.
    limits.precisionPpm = static_cast<int32_t>(roundHalfEven(record.tolerance.in(Tolerance::Unit::Ppm).value));
    limits.minimum = record.tolerance.floor;
    limits.monoMass = record.monoMassLimit;
    limits.overlaps = record.overlaps;
    limits.minHits = record.minHits;
    limits.massType = record.ionType;
    return limits;
}

std::vector<std::string> LimitsInWords(const SearchLimits& limits) {
    static const char* const kKinds[] = {"M-H (deprotonated)", "M (neutral)", "M+H (protonated)"};
    std::vector<std::string> lines;
    // A massType above 2 takes the M+H text, which keeps the index inside kKinds.
    std::string kind = std::string("Masses are ") + kKinds[std::min<int>(limits.massType, 2)] + ", ";
    if (limits.monoMass <= 0) kind += "all matched as average masses";
    else kind += "monoisotopic below " + std::to_string(limits.monoMass) + " Da, average above";
    lines.push_back(kind);
    // Floors below 0.1 Da get a third decimal, so 0.025 Da prints as 0.025 instead of being
    // rounded to two places.
    const std::string floor = formatFixed(limits.minimum, limits.minimum < 0.1 ? 3 : 2);
    std::string tolerance = "Tolerance " + std::to_string(limits.precisionPpm) + " ppm, never less than " + floor + " Da";
    // The check skips a zero ppm or a zero floor, which would divide by zero or give a crossing of
    // 0. The crossing is where floor = mass x ppm x 1e-6: with the defaults, 0.5 / (1000 x 1e-6) =
    // 500 Da.
    if (limits.precisionPpm > 0 && limits.minimum > 0) {
        // Below this mass the floor, not the ppm, sets the window.
        const double crossing = limits.minimum / (limits.precisionPpm * 1e-6);
        tolerance += ": " + floor + " Da applies to every mass below " + std::to_string(std::llround(crossing)) + " Da";
    }
    lines.push_back(tolerance);
    lines.push_back("Only proteins of " + std::to_string(limits.lowMass) + " to " + std::to_string(limits.highMass) +
                    " kDa are searched");
    lines.push_back("A protein needs " + std::to_string(limits.minHits) + " matched masses or more, with up to " +
                    std::to_string(limits.overlaps) + " missed cleavages");
    return lines;
}

// Inverse of LimitsOf, except that the ppm value goes back as a percentage tolerance with the
// floor carried along, overlaps are clamped to 0..3, and the mass type is capped at
// kMassTypePlusH. minHits is stored as given, so stored values below 3 survive.
void ApplyLimits(const SearchLimits& limits, DigestSearchRecord& record) {
    record.lowMass = limits.lowMass;
    record.highMass = limits.highMass;
    record.tolerance = Tolerance{Tolerance::Unit::Ppm, static_cast<double>(limits.precisionPpm), limits.minimum}
                           .in(Tolerance::Unit::Percent);
    record.monoMassLimit = limits.monoMass;
    record.overlaps = std::clamp<int16_t>(limits.overlaps, 0, 3);
    record.minHits = limits.minHits;
    record.ionType = std::min<uint8_t>(limits.massType, kMassTypePlusH);
}

std::vector<MassGridRow> GridRowsOf(const DigestSearchRecord& record) {
    std::vector<MassGridRow> rows;
    // Rows with neither a mass nor residues are skipped. Cleared slots between entries therefore
    // show no blank grid rows, while ladder tags (mass 0 with residues) stay.
    for (const MassRow& row : record.rows)
        if (row.mass > 0 || !row.residues.empty())
            rows.push_back({row.mass, row.ok != 0, row.residues});
    return rows;
}

std::string DatabaseMassFile(const DigestInfo& info, const std::string& systemFolder) {
    const std::string& name = info.massFile;
    // The name comes from a file anyone may have written: it must not reach outside the system folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
        name == "..")
        return {};
    // The returned name is taken from what the case-blind lookup found, not from the ".INF", so
    // its spelling matches the folder.
    const auto found = findFileNoCase(systemFolder, name);
    return found ? fileNameOf(*found) : std::string();
}

namespace {

// Mass files are named with or without ".MSS" and in any case.
bool sameMassFile(std::string_view a, std::string_view b) {
    auto stem = [](std::string_view name) {
        std::string upper = asciiUpperText(name);
        // The size test keeps a name that is only ".MSS" from becoming empty. For example,
        // "abc.mss" and "ABC" both give "ABC" and count as the same file.
        if (upper.size() > 4 && upper.ends_with(".MSS")) upper.resize(upper.size() - 4);
        return upper;
    };
    return stem(a) == stem(b);
}

}  // namespace

DigestSearchRequest AcceptDigestSearchInput(const DigestSearchInput& input, const DigestInputContext& context) {
    DigestSearchRequest request;
    DigestSearchRecord& record = request.record;
    // Starting from the dialog's copy keeps the record fields the dialog does not show.
    record = input.record;

    // 1. The limits.
    ApplyLimits(input.limits, record);

    // 2. The mass list from the grid and nothing else.
    record.rows.fill(MassRow{});
    // next counts filled rows only, so skipped grid rows leave no gaps and later rows move up.
    size_t next = 0;
    for (const MassGridRow& row : input.rows) {
        if (next >= record.rows.size()) break;
        // The negated test also skips NaN masses. Rows of 0.1 Da or less are dropped here even
        // when they carry residues.
        if (!(row.mass > kMinRowMass)) continue;
        MassRow& out = record.rows[next++];
        out.mass = row.mass;
        // Residues are cut to kRowResiduesLength, and every row takes the single tag letter of the
        // dialog's choice.
        out.residues = row.residues.substr(0, kRowResiduesLength);
        out.tagLetter = TagLetterOf(input.tagChoice);
        out.ok = row.ok ? 1 : 0;
    }

    // 3. The database's mass file.
    record.options &= static_cast<uint16_t>(~kSearchOptionMassFileSwitched);
    // The switched bit cleared just above is set again only when a switch is accepted now, so a
    // bit from the defaults never carries over.
    if (context.database) {
        const std::string massFile = DatabaseMassFile(*context.database, context.systemFolder);
        if (!massFile.empty() && !sameMassFile(massFile, context.currentMassFile)) {
            // When the defaults' mode has kSearchModeLoadMassFile, the switch is made without
            // asking. confirm runs only when that bit is clear.
            if ((context.defaultsMode & kSearchModeLoadMassFile) != 0 || confirm(kMassFileQuestion)) {
                request.switchMassFile = massFile;
                record.options |= kSearchOptionMassFileSwitched;
            }
        }
    }

    // 4. Per-search state.
    record.ladderCount = 0;
    // Ladder tags and mode bit 1 from an earlier search are cleared; PrepareMassRows rebuilds them
    // from the rows.
    record.ladderTags.fill(std::string());
    record.mode &= static_cast<uint16_t>(~kSearchModeResidueTags);
    request.rebuildDigestDatabase = input.rawFasta && input.replaceIndexFiles;
    record.options &= static_cast<uint16_t>(~kSearchOptionMultiple);
    record.info = input.info.substr(0, kInfoTextLength);
    record.database = input.database.substr(0, kSearchDatabasePathLength);
    // The enzyme box counts from 0, the record from 1.
    record.enzymeNumber = input.enzymeIndex + 1;

    // 5. Unticked rows are not searched; ticked ones below 200 Da are dropped.
    bool removed = false;
    // Unticked rows keep their residues but lose their mass, so later steps see them as ladder-tag
    // rows rather than searched masses. Ticked masses under 200 Da are wiped whole.
    for (MassRow& row : record.rows) {
        if (row.mass == 0) continue;
        if (!row.ok) {
            row.mass = 0;
        } else if (row.mass < kMinSearchedMass) {
            row = MassRow{};
            removed = true;
        }
    }
    // The message is both shown and kept in request.notices, so the caller knows it was already
    // displayed.
    if (removed) {
        showInformation(kLowMassRemovedMessage);
        request.notices.emplace_back(kLowMassRemovedMessage);
    }

    // 6.
    SortMassRows(record);
    request.saveAsDefaults = input.saveSettings;
    return request;
}

PeakList PreScreenList(const std::vector<MassGridRow>& rows) {
    PeakList list;
    // Slots fill from 0 in grid order, at most kMaxPeaks of them; later slots keep what the
    // PeakList was built with.
    size_t next = 0;
    for (const MassGridRow& row : rows) {
        if (next >= kMaxPeaks) break;
        if (!(row.mass > kMinPreScreenMass)) continue;
        list[next].mass = row.mass;
        list[next].on = row.ok ? 1 : 0;
        ++next;
    }
    return list;
}

std::vector<MassGridRow> RowsAfterPreScreen(const std::vector<MassGridRow>& rows, const PeakList& screened) {
    std::vector<MassGridRow> kept;
    // used pairs list entries with grid rows one to one. Two rows of the same mass with different
    // residues each come back once, in grid order.
    std::vector<bool> used(rows.size(), false);
    for (const Peak& peak : screened.entries) {
        if (!(peak.mass > kMinPreScreenMass)) continue;
        MassGridRow row{peak.mass, peak.on != 0, {}};
        // The residues belong to the row of the same mass (the dialog may have dropped rows in between).
        for (size_t i = 0; i < rows.size(); ++i)
            if (!used[i] && rows[i].mass == peak.mass) {
                row.residues = rows[i].residues;
                used[i] = true;
                break;
            }
        kept.push_back(std::move(row));
    }
    // stable_sort keeps rows of equal mass in the order the list gave them.
    std::stable_sort(kept.begin(), kept.end(), [](const MassGridRow& a, const MassGridRow& b) { return a.mass < b.mass; });
    return kept;
}

std::string MassListClipboardText(const std::vector<MassGridRow>& rows) {
    std::string text;
    for (const MassGridRow& row : rows) {
        // Copying stops at the first zero mass, so rows after an empty row are left out. Each line
        // is the mass 10 characters wide with 4 decimals.
        if (row.mass == 0) break;
        text += formatFixed(row.mass, 4, 10);
        text += "\r\n";
    }
    return text;
}

std::vector<MassGridRow> RowsOfMasses(const std::vector<double>& masses) {
    std::vector<MassGridRow> rows;
    for (double mass : masses) {
        // Only the count is capped. The 0.1 Da and 200 Da rules are left to "&OK", which applies
        // them to these rows later.
        if (rows.size() >= static_cast<size_t>(kMaxSearchMasses)) break;
        rows.push_back({mass, true, {}});
    }
    return rows;
}

DigestSearchRecord MultipleSearchRecord(const DigestSearchRecord& base, const std::vector<double>& masses,
                                        const std::string& name, int* lowMasses) {
    DigestSearchRecord record = base;
    record.rows.fill(MassRow{});
    size_t next = 0;
    int low = 0;
    for (double mass : masses) {
        // Once every row is filled the loop stops, so low masses after that point are not counted
        // into lowMasses.
        if (next >= record.rows.size()) break;
        // Masses of 0.1 Da or less, NaN included, are skipped without being counted; those under
        // 200 Da are counted.
        if (!(mass > kMinRowMass)) continue;
        if (mass < kMinSearchedMass) {
            ++low;
            continue;
        }
        record.rows[next].mass = mass;
        record.rows[next].ok = 1;
        ++next;
    }
    record.ladderCount = 0;
    record.ladderTags.fill(std::string());
    record.mode &= static_cast<uint16_t>(~kSearchModeResidueTags);
    record.options |= kSearchOptionMultiple;
    record.info = name.substr(0, kInfoTextLength);
    // redoCount restarts for every job, whereas "&OK" keeps the dialog's value.
    record.redoCount = 0;
    SortMassRows(record);
    if (lowMasses) *lowMasses = low;
    return record;
}

std::vector<SearchJob> MultipleSearchJobs(const MultipleSearchPlan& plan, std::string* error) {
    std::vector<SearchJob> jobs;
    if (!plan.massListFile.empty()) {
        const auto file = ReadPmlFile(plan.massListFile, error);
        // An unreadable mass list file gives no jobs; error is whatever ReadPmlFile reported.
        if (!file) return jobs;
        const std::vector<std::string> names = SafeBlockNames(*file);
        for (size_t b = 0; b < file->blocks.size(); ++b) {
            const PmlBlock& block = file->blocks[b];
            // Blocks without masses are skipped, but names stays indexed by block position, so
            // names[b] always belongs to block b.
            if (block.masses.empty()) continue;
            const std::string name =
                plan.destinationFolder.empty() ? names[b] : joinPath(plan.destinationFolder, names[b]);
            jobs.push_back({block.name, MultipleSearchRecord(plan.record, block.masses, name)});
        }
        return jobs;
    }
    for (const std::string& path : plan.files) {
        // Unrecognised or unreadable files are skipped without touching error; the readers give
        // their own messages.
        if (!IsPeakListFile(path)) continue;
        const MassListReading reading = ReadMassListFile(path);
        if (!reading.ok) continue;
        jobs.push_back({path, MultipleSearchRecord(plan.record, reading.masses, path)});
    }
    return jobs;
}

std::optional<MassTag> ParseMassTag(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<MassTag> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    MassTag tag;
    const size_t first = text.find(':');
    // With no colon, substr(0, npos) takes the whole text as the mass.
    const std::string_view massText = text.substr(0, first);
    // An empty mass part, as in ":PEPT", leaves mass 0, which marks a ladder tag.
    if (!massText.empty()) {
        const auto mass = parseDouble(massText);
        // NaN, infinity, zero and negative values are rejected.
        if (!mass || !std::isfinite(*mass) || *mass <= 0) return fail("not a mass in Da: \"" + std::string(massText) + "\"");
        tag.mass = *mass;
    }
    if (first == std::string_view::npos) return tag;
    const std::string_view rest = text.substr(first + 1);
    const size_t second = rest.find(':');
    const std::string residues = asciiUpperText(rest.substr(0, second));
    // After upper-casing, the residues must be 1 to kRowResiduesLength letters A-Z. For example,
    // "1000:pept" gives "PEPT" with the default kind, sequence, and letter 'S'.
    if (residues.empty() || residues.size() > kRowResiduesLength ||
        !std::all_of(residues.begin(), residues.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return fail("residues are 1 to 12 letters: \"" + std::string(text) + "\"");
    tag.residues = residues;
    // A ladder tag keeps tagLetter 0 and may not name a kind.
    if (tag.mass == 0) {
        if (second != std::string_view::npos) return fail("a ladder tag \":RESIDUES\" takes no kind: \"" + std::string(text) + "\"");
        return tag;
    }
    // Kinds are compared case-sensitively, so "Sequence" is refused.
    const std::string_view kind = second == std::string_view::npos ? std::string_view("sequence") : rest.substr(second + 1);
    if (kind == "sequence") tag.tagLetter = TagLetterOf(ResidueTagChoice::Sequence);
    else if (kind == "composition") tag.tagLetter = TagLetterOf(ResidueTagChoice::Composition);
    else if (kind == "nterm") tag.tagLetter = TagLetterOf(ResidueTagChoice::NTerminus);
    else return fail("a residue tag is sequence, composition or nterm: \"" + std::string(text) + "\"");
    return tag;
}

int FillMassRows(DigestSearchRecord& record, const std::vector<MassTag>& tags) {
    record.rows.fill(MassRow{});
    record.ladderCount = 0;
    record.ladderTags.fill(std::string());
    record.mode &= static_cast<uint16_t>(~kSearchModeResidueTags);
    size_t next = 0;
    int left = 0;
    bool removed = false;
    for (const MassTag& tag : tags) {
        // Empty entries are ignored. Nonzero masses of 0.1 Da or less, NaN included, are dropped
        // without any message.
        if (tag.mass == 0 && tag.residues.empty()) continue;
        if (tag.mass != 0 && !(tag.mass > kMinRowMass)) continue;
        if (tag.mass != 0 && tag.mass < kMinSearchedMass) {
            removed = true;
            continue;
        }
        // Only entries that passed the filters above are counted as not fitting.
        if (next >= record.rows.size()) {
            ++left;
            continue;
        }
        MassRow& row = record.rows[next++];
        row.mass = tag.mass;
        // Ladder tags (mass 0) are stored unticked, like the unticked grid rows "&OK" turns into
        // ladder rows.
        row.ok = tag.mass > 0 ? 1 : 0;
        row.residues = tag.residues;
        row.tagLetter = tag.tagLetter;
    }
    // The message is shown but not recorded anywhere, unlike in AcceptDigestSearchInput.
    if (removed) showInformation(kLowMassRemovedMessage);
    SortMassRows(record);
    return left;
}

}  // namespace korva
