// The digest session: its two entries (a record, as the peptide window's maker digests it, and a sequence of any
// length, as korva digest does) give the same peptides for records with chains, bonds, modifications, chosen
// termini, an active range and hydrogen exchange; the linked peptides and their SS condition; the arrangement
// of a list; the command codes of a sequence window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/chains.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/terminal_groups.h"
#include "digest/digest_session.h"
#include "digest/retention_model.h"
#include "seqio/library_record.h"

namespace korva {
namespace {

// Builds the default table once and returns the same object every time, so the pointer that
// environment() stores and the terminal groups copied from it stay valid for the whole run.
const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

// The environment holds only the table's address, so the caller's table must outlive any session
// given this environment. The retention model is a function-local static for the same reason: a
// local here would leave e.retention dangling after the return.
DigestEnvironment environment(const MassTable& masses = table()) {
    DigestEnvironment e;
    e.table = &masses;
    static const RetentionModel model = DefaultRetentionModel();
    e.retention = &model;
    return e;
}

// Residues are set only after InitRecord has given the record the table's terminal groups, and
// chains are assigned last from the finished residue string.
std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

// Position 0 is the default for groups used as termini. Modifications pass the 1-based residue
// they sit on.
GroupSlot group(const char* name, const char* formula, int position = 0) {
    GroupSlot slot;
    SetGroupFormula(slot, table().elements, name, formula);
    slot.position = position;
    return slot;
}

// The mass array is filled from the formula here, so a terminal built this way carries every mass
// type that FormulaMasses computes.
TerminalGroup terminal(const char* name, const char* formula) {
    TerminalGroup g;
    g.name = name;
    g.formula = formula;
    g.mass = FormulaMasses(table().elements, formula);
    return g;
}

// The rows both entries give, value for value.
void expectSameRows(const std::vector<PeptideRecord>& a, const std::vector<PeptideRecord>& b) {
    // The sizes must match first, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Labels each failure with the row's range, such as "4-6", so a failing row can be found
        // when several rows fail.
        SCOPED_TRACE(std::to_string(a[i].start) + "-" + std::to_string(a[i].end));
        EXPECT_EQ(a[i].start, b[i].start);
        EXPECT_EQ(a[i].end, b[i].end);
        EXPECT_EQ(a[i].number, b[i].number);
        EXPECT_EQ(a[i].missedCleavages, b[i].missedCleavages);
        // Every mass type from kIntegerMass to kMonoMass must agree exactly, not only the
        // monoisotopic one.
        for (int t = kIntegerMass; t <= kMonoMass; ++t) EXPECT_EQ(a[i].mass[t], b[i].mass[t]) << t;
        EXPECT_EQ(a[i].pI, b[i].pI);
        EXPECT_EQ(a[i].charge, b[i].charge);
        EXPECT_EQ(a[i].hydrophobicity, b[i].hydrophobicity);
    }
}

// Each case digests one record twice: once whole through digestRecord and once as a flat sequence
// through digestSequence. The fragment counts and every row must then match.
TEST(DigestSession, RecordAndSequenceEntriesGiveTheSamePeptides) {
    struct Case {
        const char* what;
        const char* residues;
        // Left empty when a case needs no change to the record; the loop checks for this before
        // calling it.
        std::function<void(SequenceRecord&)> record;
        std::function<void(DigestRequest&)> request;
    };
    const Case cases[] = {
        {"chains", "MAKCGK-LMKRPAK-DDECFGKWK", {}, [](DigestRequest& r) { r.partials = 2; }},
        {"disulfide and mass window", "MAKCGKLMKRPAKDDECFGKWK",
         [](SequenceRecord& r) { AddCrossLink(r, 4, 17); },
         [](DigestRequest& r) {
             // The option bit and both bounds are set here. The sequence entry receives them only
             // through the parameters copied below.
             r.options |= kLimitMassRange;
             r.lowMass = 500;
             r.highMass = 900;
             r.partials = 1;
         }},
        {"modifications, no cut at a modified residue", "MAKCGKLMKRPAK",
         [](SequenceRecord& r) {
             AddModification(r, group("Acetyl", "C2H2O1", 3));
             AddModification(r, group("Oxidation", "O1", 8));
         },
         [](DigestRequest& r) {
             // The option bit and the boolean are set together, and both entries must agree under
             // this pair.
             r.options |= kNoCleaveIfModified;
             r.noCleaveIfModified = true;
         }},
        {"chosen termini on a record with its own", "AKGKLKAR",
         [](SequenceRecord& r) { r.nTerminus = group("Acetyl", "C2H3O1"); },
         [](DigestRequest& r) {
             r.options |= kTerminalsModified;
             r.nTerminal = terminal("Formyl", "C1H1O1");
             r.cTerminal = terminal("Amide", "N1H2");
         }},
        {"chosen termini on the protein's too", "AKGKLKAR",
         [](SequenceRecord& r) { r.cTerminus = group("Amide", "N1H2"); },
         [](DigestRequest& r) {
             // With kModifyProteinTermini the chosen groups also reach the protein's own ends. The
             // next test checks this for the N terminus.
             r.options |= kTerminalsModified | kModifyProteinTermini;
             r.nTerminal = terminal("Formyl", "C1H1O1");
             r.cTerminal = terminal("Free", "H1O1");
         }},
        {"an active range that starts later", "AKGKLKAR",
         [](SequenceRecord& r) {
             // Residues 1 and 2 lie outside the active range. The sequence entry learns this only
             // from the start passed to digestSequence below.
             r.activeStart = 3;
             r.nTerminus = group("Acetyl", "C2H3O1");
         },
         [](DigestRequest& r) {
             r.options |= kTerminalsModified;
             r.nTerminal = terminal("Formyl", "C1H1O1");
             r.cTerminal = terminal("Free", "H1O1");
         }},
        {"hydrogen exchange", "MAKCGKLMKRPAKDDECFGKWK", {}, [](DigestRequest& r) {
             r.options |= kExchangeHydrogens;
             r.partials = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = recordOf(c.residues);
        if (c.record) c.record(*record);
        DigestRequest request;
        request.enzymeName = "Lys-C";
        request.specificity = "/K";
        // The defaults are the table's first N- and C-terminal groups. Cases that choose their own
        // termini overwrite them in c.request.
        request.nTerminal = table().terminals.nTerminal[0];
        request.cTerminal = table().terminals.cTerminal[0];
        // The case's changes are applied after the defaults, so a case that sets no termini keeps
        // the table's first groups.
        c.request(request);

        // The record entry is the reference. If it reported errors the comparison would mean
        // nothing, so this is an ASSERT rather than an EXPECT.
        const RecordDigest windowDigest = DigestSession(environment(), request).digestRecord(*record);
        ASSERT_TRUE(windowDigest.errors.empty());

        // The sequence entry takes its settings as separate parameters, so every field a case may
        // change is copied across. A changed field left uncopied would make the two entries
        // differ.
        DigestParameters parameters;
        parameters.partials = request.partials;
        parameters.options = request.options;
        parameters.lowMass = request.lowMass;
        parameters.highMass = request.highMass;
        // The "/K" rule is rebuilt from text against all of the table's residues to match
        // request.specificity. TerminalChoiceOf derives the termini from the same request, so both
        // entries use the same groups.
        DigestSession command(environment(), request.enzymeName, CleavageSpecificity("/K", AllResidues(table())),
                              parameters, TerminalChoiceOf(request));
        const RecordDigestSequence sequence(*record, table());
        PeptideList listed;
        // Passing activeStart makes the sequence entry begin where the record's active range
        // begins, at residue 3 in the active-range case, so the two sets of rows line up.
        const int fragments = command.digestSequence(sequence.sequence(), listed, record->activeStart);
        EXPECT_EQ(fragments, windowDigest.fragments);
        expectSameRows(windowDigest.peptides.peptides, listed.peptides);
    }
}

// Cutting AKGK after each K gives AK (1-2) and GK (3-4). Three digests are compared: plain, with
// chosen termini, and with those termini also put on the protein's ends.
TEST(DigestSession, ChosenTerminiLandWhereTheSequencesOwnGroupsSit) {
    // AK GK: the N-terminal peptide keeps the protein's acetyl unless the protein's termini are replaced too.
    auto record = recordOf("AKGK");
    record->nTerminus = group("Acetyl", "C2H3O1");
    DigestRequest request;
    request.specificity = "/K";
    // No options are set, so this digest is the baseline that the shifts below are measured from.
    const RecordDigest plain = DigestSession(environment(), request).digestRecord(*record);
    request.options = kTerminalsModified;
    request.nTerminal = terminal("Formyl", "C1H1O1");
    // The C end gets the table's first group, so only the N-terminal choice moves any mass in the
    // later digests.
    request.cTerminal = table().terminals.cTerminal[0];
    const RecordDigest inner = DigestSession(environment(), request).digestRecord(*record);
    request.options |= kModifyProteinTermini;
    const RecordDigest all = DigestSession(environment(), request).digestRecord(*record);
    const double formyl = FormulaMasses(table().elements, "C1H1O1")[kMonoMass];
    const double hydrogen = FormulaMasses(table().elements, "H1")[kMonoMass];
    const double acetyl = FormulaMasses(table().elements, "C2H3O1")[kMonoMass];
    auto mono = [](const RecordDigest& d, size_t i) { return d.peptides.peptides[i].mass[kMonoMass]; };
    // Peptide 0 is AK at the protein's N end. Without kModifyProteinTermini it keeps the acetyl,
    // so its mass does not change.
    EXPECT_NEAR(mono(inner, 0), mono(plain, 0), 1e-9);
    // GK's N end comes from an inner cut, where the formyl group takes the place of a hydrogen.
    // Its mass therefore rises by formyl minus H1.
    EXPECT_NEAR(mono(inner, 1) - mono(plain, 1), formyl - hydrogen, 1e-9);
    // With kModifyProteinTermini the formyl also replaces the protein's acetyl on AK, shifting
    // that peptide by formyl minus acetyl.
    EXPECT_NEAR(mono(all, 0) - mono(plain, 0), formyl - acetyl, 1e-9);
}

TEST(DigestSession, NoRecordFileCarriesAnActiveRange) {
    // Only a record in memory can start its active range later: a library record written and read back starts
    // at 1 again, so every record a command reads is digested with its range from residue 1.
    auto record = recordOf("AKGKLKAR");
    record->activeStart = 3;
    // Written with no annotations and parsed back from index 0 into a fresh record.
    const std::vector<std::string> lines = WriteRecordLines(*record, {}, false, table());
    SequenceRecord back;
    tAnnotList annotations;
    ReadRecord(lines, 0, table(), back, annotations);
    EXPECT_EQ(back.sequence(), "AKGKLKAR");
    EXPECT_EQ(back.activeStart, 1);
}

TEST(DigestSession, LinkedPeptidesOnlyInTheSsState) {
    // MAK CGK LMK RPAK DDECFGK WK: Cys 4 and 17 join peptides 2 and 5.
    auto record = recordOf("MAKCGKLMKRPAKDDECFGKWK");
    AddCrossLink(*record, 4, 17);
    DigestRequest request;
    request.specificity = "/K";
    // Works on a copy, so the shared table returned by table() stays untouched.
    MassTable oxidised = table();
    // Removes a hydrogen from cysteine only when the table reports state 1. The assert then
    // requires state 0, the state in which linked peptides are expected to be computed.
    if (CysState(oxidised) == 1) AdjustElementCount(oxidised, 'C', "H", -1);
    ASSERT_EQ(CysState(oxidised), 0);
    DigestSession session(environment(oxidised), request);
    const RecordDigest digest = session.digestRecord(*record);
    // Three lines are expected: the title, one more line, and then the row for the single linked
    // group. "  1   2 -  5" is group 1 joining peptides 2 and 5.
    const std::vector<std::string> lines =
        session.linkedPeptideLines(*record, digest.peptides.peptides, digest.fragments, kMonoMass);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], kLinkedPeptidesTitle);
    EXPECT_EQ(lines[2].substr(0, 12), "  1   2 -  5");
    const LinkedPeptideResult linked =
        session.linkedPeptides(digest.peptides.peptides, digest.fragments, RecordBonds(*record), kMonoMass);
    ASSERT_TRUE(linked.computed);
    ASSERT_EQ(linked.groups.size(), 1u);
    // The linked mass is the sum of the two peptides' monoisotopic masses, rows 1 and 4 counting
    // from zero, plus kLinkedHydrogenMass.
    EXPECT_NEAR(linked.groups[0].mh,
                digest.peptides.peptides[1].mass[kMonoMass] + digest.peptides.peptides[4].mass[kMonoMass] + kLinkedHydrogenMass,
                1e-9);

    // Adding the hydrogen back gives a state other than 0. After setEnvironment, the same session
    // must decline to compute the links and return only the SS message.
    MassTable reduced = oxidised;
    AdjustElementCount(reduced, 'C', "H", +1);
    session.setEnvironment(environment(reduced));
    EXPECT_FALSE(session.linkedPeptides(digest.peptides.peptides, digest.fragments, RecordBonds(*record), kMonoMass).computed);
    EXPECT_EQ(session.linkedPeptideLines(*record, digest.peptides.peptides, digest.fragments, kMonoMass),
              std::vector<std::string>{std::string(kLinkedPeptidesNeedSsMessage)});
    // A record without cross-links shows nothing under its list.
    auto plain = recordOf("MAKCGK");
    // This passes the digest rows of the cross-linked record on purpose: the missing cross-links
    // on the record passed in are enough for the list to stay empty.
    EXPECT_TRUE(session.linkedPeptideLines(*plain, digest.peptides.peptides, digest.fragments, kMonoMass).empty());
}

// The shown list is reordered and shortened before refreshing. refreshValues must renew the masses
// in place without restoring the removed row or the original order.
TEST(DigestSession, RefreshKeepsTheListAndRenewsItsValues) {
    auto record = recordOf("MAKCGKLMKRPAK");
    DigestRequest request;
    request.specificity = "/K";
    request.partials = 1;
    DigestSession session(environment(), request);
    RecordDigest digest = session.digestRecord(*record);
    // With one partial allowed, the rows include joined pairs such as MAKCGK alongside the single
    // peptides.
    std::vector<PeptideRecord> shown = digest.peptides.peptides;
    std::reverse(shown.begin(), shown.end());
    // After the reverse, the last element is the digest's first row. Dropping it checks that a
    // refresh does not bring rows back.
    shown.pop_back();   // a removed partial stays removed
    MassTable heavier = table();
    // Moves cysteine's hydrogen count one step in whichever direction its current state allows, so
    // only peptides covering Cys 4 should change mass.
    AdjustElementCount(heavier, 'C', "H", CysState(heavier) == 1 ? -1 : +1);
    session.setEnvironment(environment(heavier));
    const std::vector<PeptideRecord> before = shown;
    session.refreshValues(*record, shown);
    ASSERT_EQ(shown.size(), before.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].number, before[i].number);
        // Cys sits at residue 4, so a row must change exactly when its range covers 4: CGK (4-6)
        // and MAKCGK (1-6) change, while LMK (7-9) does not.
        const bool hasCys = shown[i].start <= 4 && 4 <= shown[i].end;
        EXPECT_EQ(shown[i].mass[kMonoMass] != before[i].mass[kMonoMass], hasCys) << shown[i].start;
    }
}

// Four rows, numbered 1 to 4, with average masses 900, 300, 1200 and 500.
TEST(DigestSession, ArrangementFiltersThenSortsThenReverses) {
    std::vector<PeptideRecord> peptides(4);
    const double masses[] = {900, 300, 1200, 500};
    for (int i = 0; i < 4; ++i) {
        peptides[i].number = i + 1;
        peptides[i].start = i + 1;
        peptides[i].end = i + 1;
        peptides[i].mass[kAverageMass] = masses[i];
    }
    std::vector<PeptideRecord> list = peptides;
    // With limit 500, sort by mass and reverse, both 300 and 500 are dropped, so a mass equal to
    // the limit fails it. The two rows left come out by descending mass: 1200 (row 3), then 900
    // (row 1).
    ArrangePeptides(list, {500.0, kSortMass, true}, "ABCD");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].number, 3);
    EXPECT_EQ(list[1].number, 1);
    list = peptides;
    // The default arrangement keeps all four rows in their input order.
    ArrangePeptides(list, {}, "ABCD");
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].number, 1);
}

TEST(DigestSession, CommandCodesOfASequenceWindow) {
    using Kind = DigestCommand::Kind;
    struct Case { int code; Kind kind; int row; };
    // Codes 0 to 3 select fixed kinds, and 40 to 49 select preset rows 1 to 10 (the code minus
    // 39). Their neighbours 4, 39 and 50, and also -1, map to None with row 0.
    for (const Case& c : {Case{0, Kind::ImportedList, 0}, Case{1, Kind::EnzymeDialog, 0}, Case{2, Kind::OtherDialog, 0},
                          Case{40, Kind::Preset, 1}, Case{49, Kind::Preset, 10}, Case{3, Kind::ManualPicked, 0}, Case{4, Kind::None, 0},
                          Case{39, Kind::None, 0}, Case{50, Kind::None, 0}, Case{-1, Kind::None, 0}}) {
        const DigestCommand command = DigestCommandOf(c.code);
        EXPECT_EQ(command.kind, c.kind) << c.code;
        EXPECT_EQ(command.presetRow, c.row) << c.code;
    }
}

}  // namespace
}  // namespace korva
