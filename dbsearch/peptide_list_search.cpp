#include "dbsearch/peptide_list_search.h"

#include <cmath>
#include <cstdio>

#include "core/formula.h"
#include "dbsearch/digest_database.h"

namespace korva {

namespace {

constexpr double kElectronMass = 0.000548579909;

std::string_view lineAt(std::string_view text, size_t& at) {
    const size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

int roundedPpm(double measured, double computed) {
    return static_cast<int>(std::lround((measured - computed) / measured * 1e6));
}

std::string formatted(const char* format, auto... values) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

PeptideListReading ParsePeptideList(std::string_view text, const MassTable& table, bool linesOnly) {
    PeptideListReading reading;
    const DigestResidueFilter filter(table);
    size_t probe = 0;
    while (probe < text.size()) {
        const std::string_view line = lineAt(text, probe);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        reading.fasta = !linesOnly && line.front() == '>';
        break;
    }
    std::vector<ListPeptide> all;
    size_t at = 0;
    while (at <= text.size()) {
        const std::string_view line = lineAt(text, at);
        if (reading.fasta) {
            if (!line.empty() && line.front() == '>') {
                all.push_back({std::string(line.substr(1)), {}, 0, 0});
                continue;
            }
            if (!all.empty()) filter.append(line, all.back().sequence);
        } else {
            ListPeptide peptide;
            filter.append(line, peptide.sequence);
            if (!peptide.sequence.empty()) all.push_back(std::move(peptide));
        }
    }
    int number = 0;
    for (ListPeptide& peptide : all) {
        if (peptide.sequence.empty()) continue;   // a FastA header without residues
        ++number;
        if (!reading.fasta) peptide.name = "#" + std::to_string(number);
        if (number > kMaxListPeptides) continue;
        if (peptide.name.size() > kMaxListPeptideName) peptide.name.resize(kMaxListPeptideName);
        if (peptide.sequence.size() > static_cast<size_t>(kMaxListPeptideResidues)) {
            reading.notices.push_back("Peptide " + peptide.name + ": " + std::to_string(peptide.sequence.size()) +
                                      " residues, cut to " + std::to_string(kMaxListPeptideResidues));
            peptide.sequence.resize(kMaxListPeptideResidues);
        }
        reading.peptides.push_back(std::move(peptide));
    }
    if (number > kMaxListPeptides)
        reading.notices.push_back(std::to_string(number) + " peptides read: a list takes " +
                                  std::to_string(kMaxListPeptides) + ", the first " + std::to_string(kMaxListPeptides) +
                                  " kept");
    const int loaded = static_cast<int>(reading.peptides.size());
    reading.status = reading.fasta ? formatted("FastA file. %d peptides loaded", loaded)
                                   : formatted("%d peptides loaded", loaded);
    return reading;
}

void ComputePeptideMasses(std::vector<ListPeptide>& peptides, const MassTable& table, std::string_view terminal) {
    const MassTriple ends = FormulaMasses(table.elements, terminal);
    for (ListPeptide& peptide : peptides) {
        peptide.average = ends[kAverageMass];
        peptide.mono = ends[kMonoMass];
        for (char c : peptide.sequence) {
            peptide.average += ResidueMass(table, kAverageMass, c);
            peptide.mono += ResidueMass(table, kMonoMass, c);
        }
    }
}

std::vector<std::string> PeptideListPageLines(const std::vector<ListPeptide>& peptides, bool mono) {
    std::vector<std::string> lines = {" #   Mass  Sequence"};
    int number = 0;
    for (const ListPeptide& p : peptides)
        lines.push_back(formatted("%2d %7.2f %s", ++number, mono ? p.mono : p.average, p.sequence.c_str()));
    return lines;
}

std::vector<std::string> MassListPageLines(const std::vector<double>& masses) {
    std::vector<std::string> lines = {" Input mass list"};
    for (double m : masses) lines.push_back(formatted("  %8.3f", m));
    return lines;
}

double IonCorrection(const MassTable& table, const PeptideListSettings& settings) {
    if (settings.ion == IonForm::Neutral) return 0;
    const MassType kind = settings.mono ? kMonoMass : kAverageMass;
    const double hydrogenIon = CountsMasses(table.elements, HydrogenCounts(table.elements))[kind] - kElectronMass;
    return settings.ion == IonForm::ProtonAdded ? hydrogenIon : -hydrogenIon;
}

namespace {

// The window of one measured mass, or an error for a mass the ppm cannot be taken of.
bool window(double m, double c, int ppm, double& low, double& high, std::string& error) {
    if (!(m - c > 0)) {
        error = formatted("%.3f lies at or below the ion correction: no neutral mass to search", m);
        return false;
    }
    const double t = ppm * m / 1e6;
    low = m - t - c;
    high = m + t - c;
    return true;
}

}  // namespace

PeptideListResult SearchPeptideList(const std::vector<ListPeptide>& peptides, const std::vector<double>& masses,
                                    const MassTable& table, const PeptideListSettings& settings) {
    PeptideListResult result;
    const double c = IonCorrection(table, settings);
    for (size_t k = 0; k < masses.size(); ++k) {
        const double m = masses[k];
        double low = 0, high = 0;
        if (!window(m, c, settings.ppm, low, high, result.error)) return result;
        bool any = false;
        for (size_t p = 0; p < peptides.size(); ++p) {
            const double mass = settings.mono ? peptides[p].mono : peptides[p].average;
            if (!(mass > low && mass < high)) continue;
            PeptideListHit hit{k, p, 1, static_cast<int>(peptides[p].sequence.size()), mass, m - c - mass,
                               roundedPpm(m - c, mass)};
            result.lines.push_back(formatted("%8.3f %3d ppm %s", m, hit.ppm, peptides[p].name.c_str()));
            result.hits.push_back(hit);
            any = true;
        }
        if (!any) result.lines.push_back(formatted("%8.3f no hits", m));
    }
    result.status = formatted(" %d hits at %d ppm precision", static_cast<int>(result.hits.size()), settings.ppm);
    result.ok = true;
    return result;
}

PeptideListResult SearchPeptideFragments(const std::vector<ListPeptide>& peptides, const std::vector<double>& masses,
                                         const MassTable& table, const PeptideListSettings& settings) {
    PeptideListResult result;
    const double c = IonCorrection(table, settings);
    const MassType kind = settings.mono ? kMonoMass : kAverageMass;
    const double water = CountsMasses(table.elements, WaterCounts(table.elements))[kind];
    std::vector<std::vector<double>> weights(peptides.size());
    for (size_t p = 0; p < peptides.size(); ++p)
        for (char c : peptides[p].sequence) weights[p].push_back(ResidueMass(table, kind, c));
    for (size_t k = 0; k < masses.size(); ++k) {
        const double m = masses[k];
        double low = 0, high = 0;
        if (!window(m, c, settings.ppm, low, high, result.error)) return result;
        for (size_t p = 0; p < peptides.size(); ++p) {
            const std::string& seq = peptides[p].sequence;
            const size_t n = seq.size();
            if (n == 0) continue;
            const std::vector<double>& residue = weights[p];
            bool named = false;
            size_t s = 0, e = 0;
            double mass = residue[0] + water;
            while (e < n) {
                if (mass <= low) {
                    if (++e < n) mass += residue[e];
                } else if (mass >= high) {
                    mass -= residue[s++];
                    if (s > e) {   // the stretch ran empty: start again at the next residue
                        e = s;
                        if (e < n) mass = residue[e] + water;
                    }
                } else {
                    if (!named) {
                        result.lines.push_back(">" + peptides[p].name);
                        named = true;
                    }
                    PeptideListHit hit{k, p, static_cast<int>(s + 1), static_cast<int>(e + 1), mass, m - c - mass,
                                       roundedPpm(m - c, mass)};
                    result.lines.push_back(formatted("%8.3f  %8.3f  %6.3f %3d ppm  %s", m, mass, hit.difference, hit.ppm,
                                                     seq.substr(s, e - s + 1).c_str()));
                    result.hits.push_back(hit);
                    if (++e < n) mass += residue[e];
                }
            }
        }
    }
    result.status = formatted(" %d hits at %d ppm precision", static_cast<int>(result.hits.size()), settings.ppm);
    result.ok = true;
    return result;
}

}  // namespace korva
