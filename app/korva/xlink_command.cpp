// korva xlink: combinations of Cys peptides a disulfide-bonded digest may show (cys), the peptides of two proteins
// a cross-linking reagent may join, optionally against measured masses (pair), and the reagent table (--reagents).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "app/korva/cys_option.h"
#include "app/korva/enzyme_option.h"
#include "app/korva/sequence_input.h"
#include "app/korva/table_writer.h"
#include "core/chains.h"
#include "core/cross_linker_table.h"
#include "core/formula.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "digest/digest_request.h"
#include "ms/cross_link_session.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"
#include "seqio/peak_file.h"

namespace korva::cli {

namespace {

constexpr int kMassDecimals = 5;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<double> numberOption(const Invocation& call, std::string_view name, double low, double high) {
    const auto text = call.option(name);
    if (!text) return std::nullopt;
    const std::optional<double> v = parseDouble(*text);
    if (!v || !std::isfinite(*v) || *v < low || *v > high)
        throw UsageError(std::string(name) + " takes a number from " + formatFixed(low, 0) + " to " +
                         formatFixed(high, 0) + ", not \"" + cp1252ToUtf8(*text) + "\"");
    return v;
}

std::unique_ptr<SequenceRecord> recordOf(const std::string& residues, const MassTable& table) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    if (!SetResidues(*record, residues))
        throw InputError("a sequence is longer than " + std::to_string(kMaxResidues) + " residues");
    AssignChains(*record, false);
    return record;
}

DigestEnvironment environmentOf(const MassTable& table) {
    DigestEnvironment environment = GlobalDigestEnvironment();
    environment.table = &table;
    return environment;
}

void tellDigest(Invocation& call, const std::vector<std::string>& errors) {
    for (const std::string& e : errors) call.err() << "korva xlink: " << oneLine(e) << '\n';
}

std::string rangeText(int32_t first, int32_t last) { return std::to_string(first) + "-" + std::to_string(last); }

// ---- cys ----

int runCys(Invocation& call, std::vector<std::string> items) {
    const EnzymeChoice enzyme = readEnzymeOption(call);
    if (enzyme.cnbr != CnbrProduct::None) throw UsageError("cys takes --enzyme or --rule");
    CysQuery query;
    const double most = numberOption(call, "--max", 2, 4).value_or(2);
    if (most != std::floor(most)) throw UsageError("--max takes 2, 3 or 4");
    query.maxPeptides = static_cast<int>(most);
    query.evenOnly = call.flag("--even");
    query.low = numberOption(call, "--low", 0, 1e7).value_or(0);
    query.high = numberOption(call, "--high", 0, 1e7).value_or(0);
    MassTable table = globalMassTable();
    applyCysOption(call, table);

    // Several sequences are the chains of one protein: their Cys peptides combine across chains.
    std::string joined;
    for (const std::string& item : items) {
        const std::string residues = typedResidues(item, true);
        if (residues.empty()) throw InputError("an empty sequence");
        joined += (joined.empty() ? "" : "-") + residues;
    }
    auto record = recordOf(joined, table);
    DigestRequest request;
    request.enzymeName = enzyme.name.empty() ? "Rule" : enzyme.name;
    request.specificity = enzyme.specificity;
    request.partials = static_cast<int16_t>(std::min(readMissedOption(call), 32000));
    RecordDigest digest = DigestRecord(*record, request, environmentOf(table), 0);
    tellDigest(call, digest.errors);
    if (digest.status != CleavageStatus::Ok && digest.peptides.peptides.empty())
        throw InputError(CleavageStatusMessage(digest.status, enzyme.specificity));
    int found = 0;
    const CysPrediction prediction =
        PredictCysCrossLinks(CollectCysPeptides(record->sequence(), digest.peptides, &found), query);
    if (found > kMaxCysPeptides)
        call.err() << "korva xlink: " << found << " peptides hold a Cys; the first " << kMaxCysPeptides
                   << " are combined\n";
    if (prediction.overflow() && prediction.notShown > 0)
        call.err() << "korva xlink: " << prediction.notShown << " heavier combinations beyond the first "
                   << kMaxCysCombinations << " are not listed\n";

    Table out({"number", "average", "mono", "peptides", "cys", "label", "ranges"});
    long long number = 0;
    for (const CysCombination& row : prediction.rows) {
        std::string ranges;
        for (int d = 0; d < row.peptides; ++d) {
            const CysPeptide& p = prediction.peptides[row.members[d]];
            ranges += (d ? "," : "") + rangeText(p.start, p.end);
        }
        out.addRow({++number, Fixed{row.average, kMassDecimals}, Fixed{row.mono, kMassDecimals},
                    static_cast<long long>(row.peptides), static_cast<long long>(row.cys), CysLabel(row), ranges});
    }
    call.print(out);
    return kExitOk;
}

// ---- pair ----

int32_t groupOf(const std::string& text) {
    const std::string t = lower(text);
    if (t == "acid" || t == "carboxyl" || t == "carb.acid") return kCarboxylicAcid;
    if (t == "amine") return kAmine;
    if (t == "sulfhydryl" || t == "thiol") return kSulfhydryl;
    if (t == "tyrosine") return kTyrosineGroup;
    if (t == "amide") return kAmide;
    throw UsageError("--groups takes two of acid, amine, sulfhydryl, tyrosine, amide, not \"" + cp1252ToUtf8(text) +
                     "\"");
}

CrossLinkerTable loadReagents() {
    CrossLinkerTable reagents;
    RecordingSink sink;
    bool ok = false;
    {
        ScopedMessageSink scoped(sink);
        ok = LoadCrossLinkers(reagents, globalSettings().folders.systemFolder);
    }
    if (!ok) throw InputError(std::string(kCrossLinkerFileName) + " cannot be read");
    return reagents;
}

MassTriple formulaOption(const Invocation& call, std::string_view name, const MassTable& table, bool required) {
    const auto text = call.option(name);
    if (!text || text->empty()) {
        if (required) throw UsageError("without --reagent give --linked F, --dead-end F and --groups G,G");
        return {};
    }
    if (const std::string problem = FormulaTextProblem(table.elements, *text); !problem.empty())
        throw InputError(std::string(name) + ": " + oneLine(problem));
    return FormulaMasses(table.elements, *text);
}

XLinkRequest readReagent(const Invocation& call, const MassTable& table) {
    XLinkRequest request;
    const auto name = call.option("--reagent");
    const bool typed = call.option("--linked") || call.option("--dead-end") || call.option("--groups");
    if (name && typed) throw UsageError("give --reagent or --linked/--dead-end/--groups, not both");
    if (name) {
        const CrossLinkerTable reagents = loadReagents();
        for (int i = 0; i < reagents.count; ++i) {
            const CrossLinkerEntry& e = reagents.entries[i];
            if (lower(e.name) != lower(*name)) continue;
            request.reagent = e.name;
            request.groupA = e.residueA;
            request.groupB = e.residueB;
            request.linked = FormulaMasses(table.elements, e.linkedFormula);
            request.deadEnd = FormulaMasses(table.elements, e.deadEndFormula);
            request.reduced = FormulaMasses(table.elements, e.reducedFormula);
            return request;
        }
        std::string names;
        for (int i = 0; i < reagents.count; ++i) names += (i ? ", " : "") + reagents.entries[i].name;
        throw InputError("--reagent: no reagent \"" + cp1252ToUtf8(*name) + "\" (there are " + cp1252ToUtf8(names) +
                         ")");
    }
    request.reagent = "Typed";
    request.linked = formulaOption(call, "--linked", table, true);
    request.deadEnd = formulaOption(call, "--dead-end", table, true);
    request.reduced = formulaOption(call, "--reduced", table, false);
    const std::string groups = call.option("--groups").value_or("");
    const size_t comma = groups.find(',');
    if (comma == std::string::npos) throw UsageError("--groups takes two groups A,B (amine,amine)");
    request.groupA = groupOf(groups.substr(0, comma));
    request.groupB = groupOf(groups.substr(comma + 1));
    return request;
}

unsigned readKinds(const Invocation& call) {
    const auto text = call.option("--kinds");
    if (!text) return kShowAll;
    unsigned show = 0;
    size_t start = 0;
    while (start <= text->size()) {
        const size_t comma = std::min(text->find(',', start), text->size());
        const std::string kind = lower(text->substr(start, comma - start));
        if (kind == "peptide") show |= kShowPeptide;
        else if (kind == "linker") show |= kShowFreeLinker;
        else if (kind == "xlink") show |= kShowPair;
        else if (kind == "xlink-linker") show |= kShowPairLinker;
        else throw UsageError("--kinds takes peptide, linker, xlink and xlink-linker, not \"" + cp1252ToUtf8(kind) + "\"");
        start = comma + 1;
    }
    return show;
}

std::vector<double> readMeasured(Invocation& call) {
    const auto file = call.rawOption("--masses");
    if (!file) return {};
    const std::string path = *call.pathOption("--masses");
    requireInputFile(path, *file);
    PeakInput input;
    if (!input.open(path)) throw InputError(*file + ": " + oneLine(input.error()));
    auto list = std::make_unique<PeakList>();
    RecordingSink sink;
    {
        ScopedMessageSink scoped(sink);
        input.read(*list, false, SpectrumChoice{});
    }
    for (const auto& entry : sink.entries) {
        if (entry.kind == MessageKind::Error) throw InputError(*file + ": " + oneLine(entry.text));
        call.err() << "korva xlink: " << *file << ": " << oneLine(entry.text) << '\n';
    }
    std::vector<double> masses;
    for (const Peak& peak : list->entries)
        if (peak.on && peak.mass > 0) masses.push_back(peak.mass);
    if (masses.empty()) throw InputError(*file + ": no peaks");
    if (masses.size() > static_cast<size_t>(kMaxXLinkMasses)) {
        call.err() << "korva xlink: " << *file << ": " << masses.size() << " masses; the first " << kMaxXLinkMasses
                   << " are compared\n";
        masses.resize(kMaxXLinkMasses);
    }
    return masses;
}

int runPair(Invocation& call, const std::vector<std::string>& items) {
    if (items.size() != 2) throw UsageError("pair takes two sequences A B");
    const EnzymeChoice enzyme = readEnzymeOption(call);
    if (enzyme.cnbr != CnbrProduct::None) throw UsageError("pair takes --enzyme or --rule");
    const auto missed = numberOption(call, "--missed", kMinXLinkMissed, kMaxXLinkMissed);
    if (missed && *missed != std::floor(*missed)) throw UsageError("--missed takes 2 to 8");
    const auto ppm = numberOption(call, "--ppm", 0, 9999);
    if (ppm && !call.option("--masses")) throw UsageError("--ppm needs --masses FILE");
    const std::vector<double> measured = readMeasured(call);
    MassTable table = globalMassTable();
    XLinkRequest request = readReagent(call, table);
    request.enzymeName = enzyme.name.empty() ? "Rule" : enzyme.name;
    request.specificity = enzyme.specificity;
    request.missed = static_cast<int>(missed.value_or(kMinXLinkMissed));
    request.upperLimit = numberOption(call, "--upper", 1, 1e7).value_or(4000);

    const std::string a = typedResidues(items[0], true);
    const std::string b = typedResidues(items[1], true);
    if (a.empty() || b.empty()) throw InputError("an empty sequence");
    // The same sequence given twice is one protein: its pairs are listed once.
    const bool same = a == b;
    auto ra = recordOf(a, table);
    auto rb = recordOf(b, table);
    const DigestEnvironment environment = environmentOf(table);
    XLinkSide sa = BuildXLinkPeptides(*ra, request, environment);
    XLinkSide sb = BuildXLinkPeptides(*rb, request, environment);
    tellDigest(call, sa.errors);
    if (!same) tellDigest(call, sb.errors);
    XLinkExperiment experiment(std::move(sa), std::move(sb), same, request);
    XLinkView view;
    view.type = call.flag("--mono") ? kMonoMass : kAverageMass;
    const std::string ion = call.option("--ion").value_or("MH");
    if (ion != "MH" && ion != "M") throw UsageError("--ion takes MH or M, not \"" + cp1252ToUtf8(ion) + "\"");
    view.mhPlus = ion == "MH";
    view.mh2 = call.flag("--mh2");
    view.show = readKinds(call);
    view.protonMass = table.elements.protonMass;
    if (!experiment.freeLinkerPossible() && (view.show & (kShowFreeLinker | kShowPairLinker)) && call.option("--kinds"))
        call.err() << "korva xlink: the reagent leaves no free linker; linker kinds are not listed\n";
    experiment.build(view);

    TableStream out({"kind", "mass", "mh2", "a_first", "a_last", "b_first", "b_last", "linkers", "partner", "measured",
                     "deviation", "ppm"},
                    call.out(), call.json());
    auto row = [&](const XLinkEntry& e, const XLinkHit* hit) {
        const XLinkPeptide* pa = e.a == kNoXLinkPeptide ? nullptr : &experiment.sideA().peptides[e.a];
        const XLinkPeptide* pb = e.b == kNoXLinkPeptide ? nullptr : &experiment.sideB().peptides[e.b];
        auto number = [](const XLinkPeptide* p, bool first) -> Cell {
            return p ? Cell{static_cast<long long>(first ? p->start : p->end)} : Cell{std::string()};
        };
        std::string partner;
        if (pa && pa->partner >= 0) {
            const XLinkPeptide& q = experiment.sideA().peptides[pa->partner];
            partner = rangeText(q.start, q.end) + "(A)";
        } else if (pb && pb->partner >= 0) {
            const XLinkPeptide& q = experiment.sideB().peptides[pb->partner];
            partner = rangeText(q.start, q.end) + "(B)";
        }
        std::vector<Cell> cells = {std::string(XLinkKindName(static_cast<XLinkKind>(e.kind))),
                                   Fixed{e.mass, kMassDecimals},
                                   view.mh2 ? Cell{Fixed{experiment.doublyCharged(e.mass), kMassDecimals}}
                                            : Cell{std::string()},
                                   number(pa, true), number(pa, false), number(pb, true), number(pb, false),
                                   static_cast<long long>(e.linkers), partner};
        if (hit) {
            cells.push_back(Fixed{measured[hit->measured], kMassDecimals});
            cells.push_back(Fixed{hit->deviation, kMassDecimals});
            cells.push_back(Fixed{hit->ppm, 2});
        } else {
            cells.insert(cells.end(), 3, Cell{std::string()});
        }
        out.addRow(cells);
    };
    if (measured.empty()) {
        for (const XLinkEntry& e : experiment.entries()) row(e, nullptr);
    } else {
        for (const XLinkHit& hit : experiment.match(measured, ppm.value_or(100))) row(experiment.entries()[hit.entry], &hit);
    }
    out.finish();
    return kExitOk;
}

// ---- reagents ----

int runReagents(Invocation& call) {
    const CrossLinkerTable reagents = loadReagents();
    const ElementTable& elements = globalMassTable().elements;
    Table out({"name", "type", "group_a", "group_b", "linked", "dead_end", "reduced", "linked_mono", "linked_average",
               "dead_end_mono", "dead_end_average"});
    for (int i = 0; i < reagents.count; ++i) {
        const CrossLinkerEntry& e = reagents.entries[i];
        const MassTriple linked = FormulaMasses(elements, e.linkedFormula);
        const MassTriple deadEnd = FormulaMasses(elements, e.deadEndFormula);
        out.addRow({e.name, std::string(LinkerTypeName(e.linkerType)), std::string(ReactiveGroupName(e.residueA)),
                    std::string(ReactiveGroupName(e.residueB)), e.linkedFormula, e.deadEndFormula, e.reducedFormula,
                    Fixed{linked[kMonoMass], kMassDecimals}, Fixed{linked[kAverageMass], kMassDecimals},
                    Fixed{deadEnd[kMonoMass], kMassDecimals}, Fixed{deadEnd[kAverageMass], kMassDecimals}});
    }
    call.print(out);
    return kExitOk;
}

int runXLink(Invocation& call) {
    if (call.flag("--reagents")) {
        if (!call.arguments().empty()) throw UsageError("--reagents takes no arguments");
        call.loadEngine();
        return runReagents(call);
    }
    if (call.arguments().empty()) throw UsageError("give cys SEQUENCE..., pair A B or --reagents");
    std::vector<std::string> items = call.inputItems();
    const std::string mode = items.front();
    items.erase(items.begin());
    if (mode != "cys" && mode != "pair")
        throw UsageError("the first argument is cys or pair, not \"" + cp1252ToUtf8(mode) + "\"");
    if (items.empty()) throw UsageError(mode == "cys" ? "cys takes SEQUENCE..." : "pair takes two sequences A B");
    call.loadEngine();
    return mode == "cys" ? runCys(call, std::move(items)) : runPair(call, items);
}

}  // namespace

CommandSpec xlinkCommand() {
    return {
        .name = "xlink",
        .arguments = "cys SEQUENCE... | pair A B",
        .summary = "cross-linked peptides: Cys combinations of a digest, reagent-linked pairs of two proteins",
        .description =
            "cys: digests the SEQUENCEs (several are the chains of one protein) with --enzyme or --rule and\n"
            "--missed N, and lists every combination of up to --max Cys peptides (2, the default, 3 or 4) with\n"
            "their summed masses (Cys are half-cystines: nothing is taken off for the bonds). Peptides that share\n"
            "residues (one and its own missed-cleavage extension) are never combined. --even keeps combinations\n"
            "with an even number of Cys; rows lie strictly between --low and --high Da (--high below 100: no upper\n"
            "limit). At most 50 Cys peptides are combined and the 1800 lightest rows listed; both caps are said on\n"
            "stderr when they bite. label numbers the Cys peptides from 1 (#1#3); ranges gives their residues.\n"
            "\n"
            "pair: digests A and B (--missed 2 to 8, default 2) and lists single peptides (\"Peptide\"), peptides\n"
            "with 1..n dead-end linkers (\"Peptide + linker\", n the initiating groups of the peptide), peptides of\n"
            "A joined to peptides of B (\"X-link\") and such pairs with one more dead-end linker where three groups\n"
            "are free (\"X-link + linker\"); --kinds peptide,linker,xlink,xlink-linker chooses. The reagent comes\n"
            "from the reagent table (--reagent NAME, see --reagents) or is typed: --linked F (inside a link),\n"
            "--dead-end F (bound at one end) and --groups A,B (acid, amine, sulfhydryl, tyrosine, amide).\n"
            "Amine counts the K and the N-terminal amine, less a C-terminal K the rule cuts after; acid counts D,\n"
            "E and the C-terminal carboxyl. Masses are average (--mono: monoisotopic) MH+ (--ion M: neutral),\n"
            "entries above --upper DA (default 4000) are dropped; --mh2 adds the doubly charged ion. The same\n"
            "sequence given as A and B is one protein: each pair once, never a peptide with one it overlaps.\n"
            "--masses FILE (any peak-list or spectrum format, at most 300 masses) lists instead one row per entry\n"
            "and measured mass within --ppm N (default 100) of the entry's mass: deviation = entry - measured.\n"
            "\n"
            "--reagents lists the reagent table (XLINKER.REA of the settings' system folder) with the masses of\n"
            "its formulas.",
        .options =
            {
                {"--enzyme", "NAME|N", "an enzyme of the settings' list, by name or slot number"},
                {"--rule", "TEXT", "a cleavage specificity (\"/K/R-\\P\")"},
                {"--missed", "N", "missed cleavages (cys: 0 and up; pair: 2 to 8, default 2)"},
                {"--max", "N", "cys: peptides combined at most, 2 to 4 (default 2)"},
                {"--even", "", "cys: only an even number of Cys"},
                {"--low", "DA", "cys: lower mass limit (default 0)"},
                {"--high", "DA", "cys: upper mass limit (below 100: none)"},
                {"--cys", "STATE", "reduced or oxidised: the cysteine state of the mass table for this run"},
                {"--reagent", "NAME", "pair: a reagent of the reagent table"},
                {"--linked", "F", "pair: formula of the reagent inside a cross-link"},
                {"--dead-end", "F", "pair: formula of the reagent bound at one end"},
                {"--reduced", "F", "pair: formula of the half left by reduction"},
                {"--groups", "A,B", "pair: reactive groups of initiator and acceptor"},
                {"--upper", "DA", "pair: upper mass limit (default 4000)"},
                {"--mono", "", "pair: monoisotopic masses (default average)"},
                {"--ion", "MH|M", "pair: MH+ (default) or neutral masses"},
                {"--mh2", "", "pair: the doubly charged ion too"},
                {"--kinds", "LIST", "pair: peptide,linker,xlink,xlink-linker (default all)"},
                {"--masses", "FILE", "pair: measured masses of a peak-list or spectrum file"},
                {"--ppm", "N", "pair: precision, 0 to 9999 (default 100)"},
                {"--reagents", "", "list the reagent table"},
            },
        .run = runXLink,
    };
}

}  // namespace korva::cli
