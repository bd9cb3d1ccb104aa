#pragma once
// What the cleavage dialog asks for (DigestRequest), the logic behind that dialog, and a digest of a sequence
// record from such a request: site search, the peptide limit, manual cleavage and imported peptide lists.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/cleavage_rules.h"
#include "digest/enzyme_list.h"
#include "digest/peptide_list.h"

namespace korva {

constexpr std::string_view kManualEnzymeName = "Manual";
constexpr std::string_view kDefaultManualName = "Manual cleavage";
// Ten characters were meant for a typed name, but the field's own default is longer; a field that cuts its
// default to "Manual cle" helps nobody, so it holds the default whole.
constexpr size_t kManualNameLength = kDefaultManualName.size();
constexpr int kDefaultLowMass = 500;
constexpr int kDefaultHighMass = 2000;
constexpr int kFreeTerminiNominalMass = 18;   // H + OH

constexpr std::string_view kTerminalsQuestion = "Terminals are modified.\rModify original protein terminal as well?";
constexpr std::string_view kImportedListNotice =
    "Imported peptide list has been concatenated\rinto a protein sequence\rand subsequently cleaved into\rthe "
    "original peptide list";
constexpr std::string_view kNoPartialsMessage = "No partials defined";
constexpr std::string_view kOverlapCaption = "Select cleavage definition from which to remove overlaps";

struct DigestRequest {
    std::string enzymeName;     // at most 32 characters
    std::string specificity;    // at most 32 characters
    int16_t partials = 0;
    uint16_t options = 0;       // DigestOption bits
    bool noCleaveIfModified = false;   // bit kNoCleaveIfModified again, as the site search takes it
    int32_t lowMass = kDefaultLowMass;
    int32_t highMass = kDefaultHighMass;
    TerminalGroup nTerminal;    // "H1" and "H1O1" unless the Terminals button chose others
    TerminalGroup cTerminal;

    bool manual() const { return enzymeName == kManualEnzymeName; }
};

// The state behind the cleavage dialog and how OK turns it into a DigestRequest.
class CleaveDialogModel {
public:
    enum Page { kAutomaticPage = 0, kOtherPage = 1 };
    enum OtherCleavage { kNotSelected = 0, kCnbrHomoserine = 1, kCnbrLactone = 2, kManualCleavage = 3 };

    explicit CleaveDialogModel(const MassTable& table);

    // Every opening of the dialog: partials 0, radio item 0, row 1, free terminal groups; mass limits and the
    // option boxes keep their values.
    void activate();

    Page page = kAutomaticPage;
    int row = 1;                 // 1..15, 0 = none selected
    int partials = 0;
    bool noCleaveIfModified = false;
    bool limitMassRange = false;
    bool manualPreCleavage = false;
    bool exchangeHydrogens = false;
    int lowMass = kDefaultLowMass;
    int highMass = kDefaultHighMass;
    int otherCleavage = kNotSelected;
    std::string manualName{kDefaultManualName};   // at most 10 characters
    std::string manualSpecificity;                // upper case
    TerminalGroup nTerminal;
    TerminalGroup cTerminal;

    // Picks terminal groups (the Terminals button): masses from their formulas.
    void setTerminals(const TerminalGroup& n, const TerminalGroup& c);
    // The request OK hands over. When the two groups together do not weigh 18 Da (nominal), asks the
    // terminals question through the message sink; Yes adds kModifyProteinTermini.
    DigestRequest request(const EnzymeList& enzymes) const;

private:
    const MassTable& table_;
};

// The outcome of a digest of one record.
struct RecordDigest {
    PeptideList peptides;
    int fragments = 0;
    int partialsUsed = 0;
    CleavageStatus status = CleavageStatus::Ok;
    std::vector<std::string> errors;   // the messages a window shows, in order (error boxes)
};

// Digests a record: the site search of the request's specificity fills record.cleavageList (a manual request
// takes the list as it stands), the missed cleavages are lowered until at most 4000 peptides result, and the
// peptides are made. Messages are returned, not shown.
RecordDigest DigestRecord(SequenceRecord& record, const DigestRequest& request, const DigestEnvironment& environment,
                          unsigned fields = kAllPeptideFields);


// The definitions Remove partials offers: the specificity split at ";" and blanks.
std::vector<std::string> OverlapDefinitions(std::string_view specificity);
// Remove partials on a record's digest: the sites of `definition` alone are found (the record's own list is
// put back afterwards) and every peptide with missed cleavages across one of them is removed. Returns how
// many were removed; -1 with status InvalidRule when the definition is no valid one.
int RemovePartials(SequenceRecord& record, PeptideList& list, std::string_view definition, const MassTable& table);

}  // namespace korva
