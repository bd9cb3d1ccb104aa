/*
 * Turns digest peptides into a mass exclusion list: each peptide's mass, its bare and partly
 * modified forms if asked, an oxidised or pyro-Glu variant, and a copy for each chosen charge,
 * then sorted and thinned so no two written masses lie closer than a minimum difference.
 * ExclusionPeptides copies residues and modification masses from the record,
 * MakeExclusionEnvironment supplies the proton, oxygen and ammonia masses, ComputeExclusionList
 * builds the entries, and AppendExclusionLine writes each in one of five formats. ExclusionWizard
 * validates options on pages 1 and 2, computes the list from page 3 on and asks to save on the
 * last page. Entries point into the input vector, which must outlive them.
 */
#include "ms/exclusion_list.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/formula.h"
#include "core/sequence_record.h"
#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

namespace {

// Captions are indexed by format number; index 0 is unused.
constexpr std::array<std::string_view, kExclusionFormats + 1> kFormatCaptions = {
    "", "mass", "mass,charge", "mass,-1,-1,charge,0,-1,-1,8", "mass,-1,charge", "mass,charge,start,end"};

MassTriple plus(MassTriple a, const MassTriple& b) {
    for (int t = kIntegerMass; t <= kMonoMass; ++t) a[t] += b[t];
    return a;
}

// Drops the leading spaces of a width-padded number; all-space text appends nothing.
void appendTrimmed(std::string& out, const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos) out.append(text, first, std::string::npos);
}

}  // namespace

std::string_view ExclusionFormatCaption(ExclusionFormat format) {
    const int k = static_cast<int>(format);
    // Formats outside 1..kExclusionFormats give an empty caption.
    return k >= 1 && k <= kExclusionFormats ? kFormatCaptions[static_cast<size_t>(k)] : std::string_view();
}

ExclusionEnvironment MakeExclusionEnvironment(const ElementTable& elements) {
    ExclusionEnvironment environment;
    environment.proton = elements.protonMass;
    environment.oxidation = FormulaMasses(elements, "O1");
    const MassTriple ammonia = CountsMasses(elements, AmmoniaCounts(elements));
    // Pyro-Glu is stored as the negative ammonia mass, a loss added like any delta.
    for (int t = kIntegerMass; t <= kMonoMass; ++t) environment.pyroGlu[t] = -ammonia[t];
    return environment;
}

std::vector<ExclusionPeptide> ExclusionPeptides(const std::vector<PeptideRecord>& peptides, const SequenceRecord& record) {
    std::vector<ExclusionPeptide> out;
    out.reserve(peptides.size());
    const std::string_view residues = record.sequence();
    for (const PeptideRecord& p : peptides) {
        ExclusionPeptide e{p, {}, {}, 0};
        // An invalid range leaves residues empty; the variable checks below then find no M and no
        // leading Q.
        if (p.start >= 1 && p.end >= p.start && static_cast<size_t>(p.end) <= residues.size())
            e.residues = std::string(residues.substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1)));
        for (int k = 0; k < p.modificationCount && k < kMaxPeptideModifications; ++k) {
            const int slot = p.modifications[static_cast<size_t>(k)];
            // Slots are 1-based; a slot outside 1..kMaxModifications is skipped.
            if (slot >= 1 && slot <= kMaxModifications) e.modifications.push_back(record.modifications[static_cast<size_t>(slot - 1)].mass);
        }
        out.push_back(std::move(e));
    }
    return out;
}

double EffectiveMinDifference(double value) {
    return value >= kSmallestMinDifference ? value : kDefaultMinDifference;
}

std::vector<ExclusionEntry> ComputeExclusionList(const std::vector<ExclusionPeptide>& input, const ExclusionOptions& options,
                                                 const ExclusionEnvironment& environment) {
    std::vector<ExclusionEntry> entries;
    // Charge index 0 is unused, so counting starts at 1.
    const auto charges = static_cast<size_t>(std::count(options.charges.begin() + 1, options.charges.end(), true));
    entries.reserve(input.size() * std::max<size_t>(charges, 1) + input.size());
    for (const ExclusionPeptide& p : input)
        if (!options.modifiedOnly || !p.modifications.empty()) entries.push_back({&p, p.peptide.mass});

    if (options.partial) {
        // The bound is fixed first so forms added in this loop are not processed again.
        const size_t present = entries.size();
        for (size_t i = 0; i < present; ++i) {
            const ExclusionPeptide& p = *entries[i].peptide;
            const size_t n = p.modifications.size();
            if (n == 0) continue;
            MassTriple bare = entries[i].mass;
            for (const MassTriple& m : p.modifications)
                for (int t = kIntegerMass; t <= kMonoMass; ++t) bare[t] -= m[t];
            entries.push_back({&p, bare, 1, ExclusionForm::Bare});
            if (n < 2) continue;
            // Masks run from 1 to 2^used − 2, leaving out the empty set (the bare form) and the
            // full set: three modifications give masks 1 to 6.
            const unsigned used = static_cast<unsigned>(std::min<size_t>(n, kMaxPartialModifications));
            for (unsigned mask = 1; mask + 1 < (1u << used); ++mask) {
                MassTriple mass = bare;
                for (unsigned k = 0; k < used; ++k)
                    if (mask & (1u << k)) mass = plus(mass, p.modifications[k]);
                entries.push_back({&p, mass, 1, ExclusionForm::Partial, static_cast<uint8_t>(mask)});
            }
        }
    }

    if (options.variable != VariableModification::None) {
        // The variable delta applies to every entry so far, bare and partial forms included.
        const size_t present = entries.size();
        const bool oxidation = options.variable == VariableModification::Oxidation;
        const MassTriple& delta = oxidation ? environment.oxidation : environment.pyroGlu;
        for (size_t i = 0; i < present; ++i) {
            const std::string& residues = entries[i].peptide->residues;
            // Oxidation fits any peptide with an M; pyro-Glu only one starting with Q.
            const bool fits = oxidation ? residues.find('M') != std::string::npos : (!residues.empty() && residues[0] == 'Q');
            if (!fits) continue;
            ExclusionEntry copy = entries[i];
            copy.mass = plus(copy.mass, delta);
            copy.variable = true;
            entries.push_back(copy);
        }
    }

    // Copies are made of the neutral entries only, never of an earlier charge's copies.
    const size_t neutral = entries.size();
    const double p = environment.proton;
    for (int z = 2; z <= kMaxExclusionCharge; ++z) {
        if (!options.charges[static_cast<size_t>(z)]) continue;
        for (size_t i = 0; i < neutral; ++i) {
            ExclusionEntry copy = entries[i];
            // E.g. a neutral 1,000 Da at z 2 with a proton of 1.007 gives (1,000 + 2.014) / 2 =
            // 501.007.
            for (int t = kIntegerMass; t <= kMonoMass; ++t) copy.mass[t] = (copy.mass[t] + z * p) / z;
            copy.charge = static_cast<int16_t>(z);
            entries.push_back(copy);
        }
    }
    // Charge 1 turns the neutral block into MH+ in place, for average and mono masses; without it
    // the neutral block is erased, and the charge blocks move down to offset 0.
    if (options.charges[1]) {
        for (size_t i = 0; i < neutral; ++i) {
            entries[i].mass[kAverageMass] += p;
            entries[i].mass[kMonoMass] += p;
        }
    } else {
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(neutral));
    }

    // Sorted and thinned by the mass that is written, so that no two lines lie closer than the difference.
    // Every charge block holds the neutral entries in the same order, and (m + z p) / z keeps their order: the
    // neutral masses are sorted once and the blocks merged, keys and positions rather than whole entries. Equal
    // masses keep list order.
    const int t = options.massType == kAverageMass ? kAverageMass : kMonoMass;
    auto key = [&](size_t i) {
        const double m = entries[i].mass[t];   // a residue without a formula weighs NaN: last, never thinned
        return std::isnan(m) ? HUGE_VAL : m;
    };
    std::vector<uint32_t> neutralOrder(neutral);
    for (size_t i = 0; i < neutral; ++i) neutralOrder[i] = static_cast<uint32_t>(i);
    if (!entries.empty()) {
        std::vector<double> neutralKey(neutral);
        for (size_t i = 0; i < neutral; ++i) neutralKey[i] = key(i);   // block 0 is in neutral order too
        // Ties go by position, so equal masses keep list order.
        std::sort(neutralOrder.begin(), neutralOrder.end(), [&](uint32_t a, uint32_t b) {
            return neutralKey[a] < neutralKey[b] || (neutralKey[a] == neutralKey[b] && a < b);
        });
    }
    using Keyed = std::pair<double, uint32_t>;
    std::vector<Keyed> order, block, merged;
    order.reserve(entries.size());
    // Each step takes one charge block of `neutral` entries in sorted neutral order and merges it
    // into the running order by mass, then position.
    for (size_t offset = 0; neutral > 0 && offset < entries.size(); offset += neutral) {
        block.clear();
        for (uint32_t i : neutralOrder) block.emplace_back(key(offset + i), static_cast<uint32_t>(offset + i));
        // Rounding can tie two masses of one block, or part two the neutral block tied: the few neighbours out of
        // (mass, position) order are put back by insertion, which costs nothing on a sorted block.
        for (size_t i = 1; i < block.size(); ++i)
            for (size_t j = i; j > 0 && block[j] < block[j - 1]; --j) std::swap(block[j], block[j - 1]);
        merged.clear();
        merged.reserve(order.size() + block.size());
        std::merge(order.begin(), order.end(), block.begin(), block.end(), std::back_inserter(merged));
        order.swap(merged);
    }
    const double difference = EffectiveMinDifference(options.minDifference);
    std::vector<ExclusionEntry> kept;
    double last = 0;
    for (const auto& [mass, i] : order)
        if (kept.empty() || !(mass - last < difference)) {
            kept.push_back(entries[i]);
            last = mass;
        }
    return kept;
}

void AppendExclusionLine(std::string& out, const ExclusionEntry& entry, const ExclusionOptions& options) {
    const int t = options.massType == kAverageMass ? kAverageMass : kMonoMass;
    const double m = entry.mass[t];
    const std::string z = std::to_string(entry.charge);
    switch (options.format) {
    case ExclusionFormat::Mass: appendTrimmed(out, formatFixed(m, 2, 7)); break;
    case ExclusionFormat::MassCharge: appendTrimmed(out, formatFixed(m, 2, 7)); out += ',' + z; break;
    case ExclusionFormat::MassLong:
        appendTrimmed(out, formatFixed(m, 6, 11));
        out += ",-1.000000,-1.000000," + z + ",0.000000,-1.000000,-1.000000,8";
        break;
    case ExclusionFormat::MassMinusOneCharge:
        appendTrimmed(out, formatFixed(m, 6, 11));
        out += ",-1.000000," + z;
        break;
    case ExclusionFormat::MassChargeWindow: {
        appendTrimmed(out, formatFixed(m, 6, 11));
        out += ',' + z + ',';
        const double rt = entry.peptide ? entry.peptide->peptide.retention : NAN;
        if (std::isfinite(rt)) {
            // The window start is held at 0: a retention of 1.5 with a window of 2 gives 0.00 and
            // 3.50.
            out += formatFixed(std::max(0.0, rt - options.retentionWindow), 2) + ',';
            out += formatFixed(rt + options.retentionWindow, 2);
        } else {
            // Without a finite retention, two empty fields keep the column count.
            out += ',';
        }
        break;
    }
    }
}

std::string ExclusionLine(const ExclusionEntry& entry, const ExclusionOptions& options) {
    std::string line;
    AppendExclusionLine(line, entry, options);
    return line;
}

std::string ExclusionFormText(const ExclusionEntry& entry, VariableModification variable) {
    std::string text;
    switch (entry.form) {
    // A variable full form shows only the variable tag.
    case ExclusionForm::Full: text = entry.variable ? "" : "full"; break;
    case ExclusionForm::Bare: text = "bare"; break;
    case ExclusionForm::Partial:
        text = "partial ";
        for (int k = 0; k < kMaxPartialModifications; ++k)
            if (entry.subset & (1u << k)) text += (text.back() == ' ' ? "" : "+") + std::to_string(k + 1);
        break;
    }
    if (entry.variable) {
        if (!text.empty()) text += ' ';
        text += variable == VariableModification::PyroGlu ? "pyro" : "ox";
    }
    return text;
}

ExclusionWizard::ExclusionWizard(std::vector<ExclusionPeptide> input, const ExclusionEnvironment& environment)
    : input_(std::move(input)), environment_(environment) {}

std::string ExclusionWizard::pageCaption() const {
    return "Page " + std::to_string(page_) + "/" + std::to_string(kExclusionPages);
}

std::string ExclusionWizard::nextCaption() const { return page_ >= 3 ? "&Finish" : "&Next"; }

bool ExclusionWizard::anyModified() const {
    return std::any_of(input_.begin(), input_.end(), [](const ExclusionPeptide& p) { return !p.modifications.empty(); });
}

// Page 1 refuses modifiedOnly when no peptide is modified, page 2 refuses an empty charge set;
// later pages recompute the list, and the last page returns Save without advancing.
ExclusionWizard::Step ExclusionWizard::next(std::optional<Message>& message) {
    message.reset();
    switch (page_) {
    case 1:
        if (options_.modifiedOnly && !anyModified()) {
            message = Message{MessageKind::Error, std::string(kModifiedOnlyRefusedMessage)};
            return Step::Stay;
        }
        break;
    case 2:
        if (std::none_of(options_.charges.begin() + 1, options_.charges.end(), [](bool on) { return on; })) {
            message = Message{MessageKind::Error, std::string(kNoChargeMessage)};
            return Step::Stay;
        }
        break;
    default:
        compute();
        if (page_ == kExclusionPages) return Step::Save;
        break;
    }
    ++page_;
    return Step::Moved;
}

void ExclusionWizard::previous() {
    // The page never goes below 1.
    if (page_ > 1) --page_;
}

void ExclusionWizard::compute() {
    // The corrected minimum difference is written back, so the options show the value actually
    // used.
    options_.minDifference = EffectiveMinDifference(options_.minDifference);
    entries_ = ComputeExclusionList(input_, options_, environment_);
    lines_.clear();
    lines_.reserve(entries_.size());
    for (const ExclusionEntry& e : entries_) lines_.push_back(ExclusionLine(e, options_));
}

std::string ExclusionWizard::reviewCaption() const { return "Review (" + std::to_string(lines_.size()) + "):"; }

std::string ExclusionWizard::clipboardText() const {
    std::string text;
    // Each line ends with CR LF, also in the file text.
    for (const std::string& line : lines_) text += line + "\r\n";
    return text;
}

std::string ExclusionWizard::fileText() const { return clipboardText(); }

}  // namespace korva
