/*
 * Turns the cleavage dialog's state into a DigestRequest and runs such a request on one sequence
 * record. CleaveDialogModel is reset by activate on each opening, edited by the dialog, and read
 * by request, which weighs the terminal groups again with the current table and takes the enzyme
 * from a list row or from the other-cleavage choice. DigestRecord then finds the sites (or takes a
 * manual list), lowers the missed cleavages and builds the peptides, collecting messages instead
 * of showing them.
 */
#include "digest/digest_request.h"

#include <algorithm>

#include "platform/message_sink.h"
#include "platform/number_format.h"

namespace korva {

namespace {

// The free termini: nominal masses 1 and 17 add up to kFreeTerminiNominalMass, so a request with
// these groups is not marked as modified.
constexpr std::string_view kFreeNTerminus = "H1";
constexpr std::string_view kFreeCTerminus = "H1O1";
constexpr std::string_view kManualPreCleaveSpecificity = "/A";

// Name and formula are both the formula text; callers that want another name overwrite it
// afterwards.
TerminalGroup groupOfFormula(const MassTable& table, std::string_view formula) {
    TerminalGroup group;
    group.name = std::string(formula);
    group.formula = std::string(formula);
    group.mass = FormulaMasses(table.elements, formula);
    return group;
}

std::string cut(std::string_view text, size_t limit) { return std::string(text.substr(0, std::min(text.size(), limit))); }

}  // namespace

// Calling activate here gives a new model the state of a freshly opened dialog. The table is held
// by reference and must outlive the model.
CleaveDialogModel::CleaveDialogModel(const MassTable& table) : table_(table) { activate(); }

void CleaveDialogModel::activate() {
    partials = 0;
    otherCleavage = kNotSelected;
    row = 1;
    nTerminal = groupOfFormula(table_, kFreeNTerminus);
    cTerminal = groupOfFormula(table_, kFreeCTerminus);
}

// Masses carried in with the groups are ignored; only the formulas count, weighed with this
// model's table.
void CleaveDialogModel::setTerminals(const TerminalGroup& n, const TerminalGroup& c) {
    nTerminal = n;
    cTerminal = c;
    nTerminal.mass = FormulaMasses(table_.elements, n.formula);
    cTerminal.mass = FormulaMasses(table_.elements, c.formula);
}

DigestRequest CleaveDialogModel::request(const EnzymeList& enzymes) const {
    DigestRequest request;
    if (noCleaveIfModified) request.options |= kNoCleaveIfModified;
    if (limitMassRange) request.options |= kLimitMassRange;
    if (manualPreCleavage) request.options |= kManualPreCleavage;
    if (exchangeHydrogens) request.options |= kExchangeHydrogens;
    request.noCleaveIfModified = noCleaveIfModified;
    // Rebuilt from the formula so the mass follows the current table; the name is copied back
    // because groupOfFormula names a group after its formula.
    request.nTerminal = groupOfFormula(table_, nTerminal.formula);
    request.nTerminal.name = nTerminal.name;
    request.cTerminal = groupOfFormula(table_, cTerminal.formula);
    request.cTerminal.name = cTerminal.name;
    // Example: "H1" (1) with "H1O1" (17) rounds to 18 and asks nothing; any other sum sets
    // kTerminalsModified and asks through the message sink.
    const double nominal = request.nTerminal.mass[kIntegerMass] + request.cTerminal.mass[kIntegerMass];
    if (roundHalfEven(nominal) != kFreeTerminiNominalMass) {
        request.options |= kTerminalsModified;
        if (confirm(kTerminalsQuestion)) request.options |= kModifyProteinTermini;
    }
    request.lowMass = lowMass;
    request.highMass = highMass;
    if (page == kAutomaticPage) {
        // A row outside 1..kEnzymeSlots (0 = none selected) leaves the enzyme name and specificity
        // empty.
        if (row >= 1 && row <= kEnzymeSlots) {
            request.enzymeName = enzymes.slot(row).name;
            request.specificity = enzymes.slot(row).specificity;
        }
        // Keeps partials within int16_t: 40000 becomes 32767, -3 becomes 0.
        request.partials = static_cast<int16_t>(std::clamp(partials, 0, 0x7FFF));
        return request;
    }
    // kNotSelected and any unknown value fall to the default: the typed name cut to
    // kManualNameLength and the typed specificity cut and upper-cased.
    switch (otherCleavage) {
    case kCnbrHomoserine:
        request.enzymeName = kCnbrHomoserineCleavage.name;
        request.specificity = kCnbrHomoserineCleavage.specificity;
        break;
    case kCnbrLactone:
        request.enzymeName = kCnbrLactoneCleavage.name;
        request.specificity = kCnbrLactoneCleavage.specificity;
        break;
    case kManualCleavage:
        request.enzymeName = kManualEnzymeName;
        request.specificity = kManualPreCleaveSpecificity;
        break;
    default:
        request.enzymeName = cut(manualName, kManualNameLength);
        request.specificity = NormalizedSpecificity(manualSpecificity);
        break;
    }
    return request;
}

RecordDigest DigestRecord(SequenceRecord& record, const DigestRequest& request, const DigestEnvironment& environment,
                          unsigned fields) {
    RecordDigest result;
    if (!environment.table) return result;
    int fragments = 0;
    if (request.manual()) {
        fragments = static_cast<int>(std::min<size_t>(CleavageSites(record).size(), kMaxCleavagePositions));
    } else {
        const SiteSearchResult sites = findCleavageSites(record, request.specificity, request.noCleaveIfModified,
                                                         *environment.table);
        result.status = sites.status;
        // Every status other than Ok adds a message, but only InvalidRule stops the digest; the
        // others go on with the sites counted.
        if (sites.status != CleavageStatus::Ok)
            result.errors.push_back(CleavageStatusMessage(sites.status, request.specificity));
        if (sites.status == CleavageStatus::InvalidRule) return result;
        fragments = sites.count;
    }
    const int partials = LimitPartials(fragments, request.partials);
    // partialsUsed holds the count actually used; a message is added only when it differs from the
    // one asked for.
    if (partials != request.partials) result.errors.push_back(PartialsReducedMessage(partials));
    result.partialsUsed = partials;

    DigestParameters parameters;
    parameters.partials = partials;
    parameters.options = request.options;
    parameters.lowMass = request.lowMass;
    parameters.highMass = request.highMass;
    parameters.cnbr = CnbrProductOf(request.enzymeName);
    parameters.fields = fields;
    // Read from the record after the search, so the peptides follow the list the search left
    // there, or the manual list as it stands.
    const std::vector<int32_t> sites = CleavageSites(record);
    const RecordDigestSequence sequence(record, *environment.table);
    result.fragments = buildPeptideList(sequence.sequence(), sites, parameters, environment, result.peptides);
    return result;
}

std::vector<std::string> OverlapDefinitions(std::string_view specificity) { return SpecificityWords(specificity); }

int RemovePartials(SequenceRecord& record, PeptideList& list, std::string_view definition, const MassTable& table) {
    const CleavageSpecificity specificity(definition, AllResidues(table));
    if (!specificity.valid()) return -1;
    std::vector<int32_t> sites;
    // Clamped to 0..kMaxResidues so the residue and attribute views never reach past that length.
    const int length = std::clamp(record.length, 0, kMaxResidues);
    specificity.findSites(std::string_view(record.residues.data(), static_cast<size_t>(length)), sites,
                          std::span<const uint8_t>(record.attributes.data(), static_cast<size_t>(length)), false);
    // The record's own list stays what the digest made; only the peptides change.
    return RemovePartials(list, sites);
}

}  // namespace korva
