// korva peaks: the peak list a file (or the clipboard text on standard input) gives, its format, the spectra of a
// spectrum file, and the pre-screens against background and adduct files.
#include <algorithm>
#include <istream>
#include <iterator>
#include <memory>
#include <string>

#include "app/korva/cli.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "ms/peak_enable.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/file_util.h"
#include "seqio/peak_file.h"
#include "seqio/pkl_reader.h"

namespace korva::cli {

namespace {

// Prints the peak list of each input file, or, with --detect, --spectra or --all, the format, the
// spectrum list or every raw peak of spectrum files. runPeaks takes the first of those three flags
// given. Otherwise each FILE, or standard input with --clipboard, becomes a PeakList through
// readList or readClipboard. That list passes through a PeakEnableModel that may disable peaks a
// background or adduct file explains, and is added to one table printed at the end. Each step's
// engine messages are caught by a Messages scoped to that step, and an error among them fails the
// command. pklSpectra lets a plain-text PKL file stand in for a spectrum file in the spectrum
// modes and for --spectrum N.
constexpr int kMassDecimals = 4;
constexpr int kIntensityDecimals = 4;
constexpr int kRetentionDecimals = 3;


// Refuses a missing, non-numeric, zero or negative value; it is asked only for options already
// found present.
long long positiveNumber(Invocation& call, std::string_view option) {
    const auto text = call.option(option);
    const auto value = text ? parseInteger(*text) : std::nullopt;
    if (!value || *value <= 0) throw UsageError(std::string(option) + " takes a number from 1: " + text.value_or(""));
    return *value;
}

// The engine's messages of one reading: errors fail the command, notices go to stderr as they are.
struct Messages {
    RecordingSink sink;
    void tell(Invocation& call, const std::string& file) {
        for (const auto& entry : sink.entries) {
            if (entry.kind == MessageKind::Error) continue;
            call.err() << "korva peaks: " << file << ": " << oneLine(entry.text) << '\n';
        }
    }
    // Only the first error is returned; tell never prints errors, so a caller that wants errors to
    // fail the command must ask here.
    std::optional<std::string> error() const {
        for (const auto& entry : sink.entries) {
            if (entry.kind != MessageKind::Error) continue;
            return oneLine(entry.text);
        }
        return std::nullopt;
    }
};

// A PKL file is plain text whose lines of three words start spectra; none such, and it is a plain peak list.
std::optional<std::vector<MsmsSpectrum>> pklSpectra(const PeakInput& input, const std::string& path) {
    // Only plain text can be PKL. Bytes the input already holds are used in place of reading path
    // again, and a text whose parse gives no spectra is left for the callers to treat as a plain
    // list.
    if (input.type() != PeakFileType::PlainText) return std::nullopt;
    const std::optional<std::string> text = input.streamBytes() ? *input.streamBytes() : readWholeFile(path);
    if (!text) return std::nullopt;
    std::vector<MsmsSpectrum> spectra = ReadPklText(*text);
    if (spectra.empty()) return std::nullopt;
    return spectra;
}

// requireInputFile is not called, so a missing or empty file becomes a row naming its text kind
// instead of a format; the numeric columns show the raw enum values.
int runDetect(Invocation& call) {
    Table table({"file", "text_kind", "type", "format"});
    for (const std::string& name : call.rawArguments()) {
        const std::string path = call.inputPath(name);
        const TextFileKind kind = TestTextFile(path);
        const PeakFileType type = TestPeakFile(path);
        table.addRow({name, static_cast<long long>(kind), static_cast<long long>(type),
                      kind == TextFileKind::Missing || kind == TextFileKind::Empty ? std::string(TextFileKindName(kind))
                                                                                   : std::string(PeakFileTypeName(type))});
    }
    call.print(table);
    return kExitOk;
}

void tellIndexWarnings(Invocation& call, const std::string& name, const SpectrumFile& file) {
    for (const std::string& warning : file.warnings()) call.err() << "korva peaks: " << name << ": " << oneLine(warning) << '\n';
}

void requireSpectrumFile(const std::string& name, PeakFileType type) {
    if (!IsSpectrumType(type))
        throw InputError(name + ": not a spectrum file (MGF, mzML or mzXML) but a " + std::string(PeakFileTypeName(type)));
}

// PKL spectra get scan 0, ms level 2 and retention -1, since PKL lines carry none of these.
// Spectrum files are walked with next's second argument false, whereas runAll passes true to get
// the peaks, and the peak count comes from each spectrum's info.
int runSpectra(Invocation& call) {
    // The file column appears only when more than one FILE is named, and then for every row of the
    // table.
    const bool several = call.rawArguments().size() > 1;
    std::vector<std::string> columns{"number", "scan", "ms_level", "precursor_mz", "charge", "rt", "peaks"};
    if (several) columns.insert(columns.begin(), "file");
    TableStream out(columns, call.out(), call.json());
    for (const std::string& name : call.rawArguments()) {
        const std::string path = call.inputPath(name);
        requireInputFile(path, name);
        PeakInput input;
        if (!input.open(path)) throw InputError(name + ": " + oneLine(input.error()));
        if (const auto pkl = pklSpectra(input, path)) {
            for (size_t k = 0; k < pkl->size(); ++k) {
                const MsmsSpectrum& s = (*pkl)[k];
                std::vector<Cell> row{static_cast<long long>(k + 1), 0LL, 2LL, Fixed{s.precursorMz, 6},
                                      static_cast<long long>(s.charge), Fixed{-1, kRetentionDecimals},
                                      static_cast<long long>(s.peaks.size())};
                if (several) row.insert(row.begin(), name);
                out.addRow(row);
            }
            continue;
        }
        requireSpectrumFile(name, input.type());
        SpectrumFile file;
        if (!input.openSpectra(file)) throw InputError(oneLine(file.error()));
        Spectrum spectrum;
        while (file.next(spectrum, false)) {
            const SpectrumInfo& s = spectrum.info;
            std::vector<Cell> row{s.number, s.scan, static_cast<long long>(s.msLevel), Fixed{s.precursorMz, 6},
                                  static_cast<long long>(s.charge), Fixed{s.retentionSeconds, kRetentionDecimals},
                                  s.peakCount};
            if (several) row.insert(row.begin(), name);
            out.addRow(row);
        }
        // Warnings are printed before the failure test, so a file that fails still shows them.
        tellIndexWarnings(call, name, file);
        if (file.failed()) throw InputError(name + ": " + oneLine(file.error()));
    }
    out.finish();
    return kExitOk;
}

// Every peak of every spectrum, uncapped: a spectrum file turned into one table.
int runAll(Invocation& call) {
    const bool several = call.rawArguments().size() > 1;
    std::vector<std::string> columns{"spectrum", "scan", "mz", "intensity"};
    if (several) columns.insert(columns.begin(), "file");
    TableStream out(columns, call.out(), call.json());
    for (const std::string& name : call.rawArguments()) {
        const std::string path = call.inputPath(name);
        requireInputFile(path, name);
        PeakInput input;
        if (!input.open(path)) throw InputError(name + ": " + oneLine(input.error()));
        std::vector<Cell> row;
        if (const auto pkl = pklSpectra(input, path)) {
            for (size_t k = 0; k < pkl->size(); ++k)
                for (const auto& [mz, intensity] : (*pkl)[k].peaks) {
                    row = {static_cast<long long>(k + 1), 0LL, Fixed{mz, 6}, Fixed{intensity, kIntensityDecimals}};
                    if (several) row.insert(row.begin(), name);
                    out.addRow(row);
                }
            continue;
        }
        requireSpectrumFile(name, input.type());
        SpectrumFile file;
        if (!input.openSpectra(file)) throw InputError(oneLine(file.error()));
        Spectrum spectrum;
        while (file.next(spectrum, true)) {
            for (const std::string& warning : spectrum.warnings) call.err() << "korva peaks: " << name << ": " << oneLine(warning) << '\n';
            for (size_t i = 0; i < spectrum.mz.size(); ++i) {
                row = {spectrum.info.number, spectrum.info.scan, Fixed{spectrum.mz[i], 6},
                       Fixed{spectrum.intensity[i], kIntensityDecimals}};
                if (several) row.insert(row.begin(), name);
                out.addRow(row);
            }
        }
        tellIndexWarnings(call, name, file);
        if (file.failed()) throw InputError(name + ": " + oneLine(file.error()));
    }
    out.finish();
    return kExitOk;
}

// Unlike the --masses reader's version, this one adds --precursors as a third choice, and any two
// of the three are refused together.
SpectrumChoice spectrumChoice(Invocation& call) {
    const int given = (call.option("--spectrum") ? 1 : 0) + (call.option("--scan") ? 1 : 0) + (call.flag("--precursors") ? 1 : 0);
    if (given > 1) throw UsageError("--spectrum, --scan and --precursors exclude each other");
    if (call.option("--spectrum")) return {SpectrumChoice::By::Position, positiveNumber(call, "--spectrum")};
    if (call.option("--scan")) return {SpectrumChoice::By::Scan, positiveNumber(call, "--scan")};
    if (call.flag("--precursors")) return {SpectrumChoice::By::Precursors, 0};
    return {};
}

// Reads one file's peaks; a spectrum file of several spectra and no choice is a usage error naming the count.
// The file is read in one pass, so a FIFO works as a file does.
PeakList readList(Invocation& call, const std::string& name, const SpectrumChoice& choice) {
    const std::string path = call.inputPath(name);
    requireInputFile(path, name);
    PeakInput input;
    if (!input.open(path)) throw InputError(name + ": " + oneLine(input.error()));
    const PeakFileType type = input.type();
    // A PKL file answers --spectrum N through its own parse, with the N-th spectrum's peaks going
    // through FillPeakList. --scan, --precursors, and --spectrum on a plain list fall to the
    // refusal below.
    if (choice.by == SpectrumChoice::By::Position && !IsSpectrumType(type))
        if (const auto pkl = pklSpectra(input, path)) {
            // choice.value is at least 1, so a file of 3 spectra takes --spectrum 1 to 3, and
            // --spectrum 2 reads index 1.
            if (static_cast<size_t>(choice.value) > pkl->size())
                throw InputError(name + " holds " + std::to_string(pkl->size()) + " spectra, no spectrum " + std::to_string(choice.value));
            auto list = std::make_unique<PeakList>();
            Messages messages;
            {
                ScopedMessageSink scoped(messages.sink);
                FillPeakList(*list, (*pkl)[static_cast<size_t>(choice.value - 1)].peaks);
            }
            messages.tell(call, name);
            return *list;
        }
    if (choice.by != SpectrumChoice::By::None && !IsSpectrumType(type))
        throw UsageError(name + ": --spectrum, --scan and --precursors need a spectrum file, not a " +
                         std::string(PeakFileTypeName(type)));
    if (IsSpectrumType(type) && choice.by == SpectrumChoice::By::None) {
        SpectrumFile file;
        if (!input.openSpectra(file)) throw InputError(oneLine(file.error()));
        const long long count = file.count();
        if (file.failed()) throw InputError(name + ": " + oneLine(file.error()));
        // With zero or one spectrum, the read below goes on without a choice.
        if (count > 1)
            throw UsageError(name + " holds " + std::to_string(count) +
                             " spectra: choose one with --spectrum N or --scan N, or take --precursors");
    }
    auto list = std::make_unique<PeakList>();
    Messages messages;
    {
        ScopedMessageSink scoped(messages.sink);
        input.read(*list, call.flag("--with-intensities"), choice);
    }
    // The error is checked before tell, so a failed read prints none of its notices.
    if (const auto error = messages.error()) throw InputError(name + ": " + *error);
    messages.tell(call, name);
    return *list;
}

PeakList readClipboard(Invocation& call) {
    ClipboardText clipboard;
    clipboard.state = ClipboardText::State::Text;
    // All of standard input becomes the clipboard text; reading nothing sets the NoText state
    // instead.
    clipboard.text.assign(std::istreambuf_iterator<char>(call.in()), std::istreambuf_iterator<char>());
    if (clipboard.text.empty()) clipboard.state = ClipboardText::State::NoText;
    auto list = std::make_unique<PeakList>();
    Messages messages;
    {
        ScopedMessageSink scoped(messages.sink);
        ReadClipboardPeaks(*list, clipboard);
    }
    if (const auto error = messages.error()) throw InputError("standard input: " + *error);
    return *list;
}

int runPeaks(Invocation& call) {
    // The mode flags are tested in this order, so --detect wins over --spectra and --all when
    // several are given.
    if (call.flag("--detect")) return runDetect(call);
    if (call.flag("--spectra")) return runSpectra(call);
    if (call.flag("--all")) return runAll(call);
    const bool clipboard = call.flag("--clipboard");
    // True when --clipboard and FILEs are both given, or neither; --clipboard alone compares true
    // with false and passes.
    if (clipboard == !call.rawArguments().empty())
        throw UsageError(clipboard ? "--clipboard reads standard input and takes no FILE" : "give a FILE or --clipboard");
    const SpectrumChoice choice = spectrumChoice(call);
    const bool screening = call.option("--background") || call.option("--adducts");
    // Each pass of the loop would write the same --out path, so --out allows only one FILE.
    if (call.option("--out") && call.rawArguments().size() > 1) throw UsageError("--out takes the peaks of one FILE");
    call.loadEngine();
    const Settings& settings = globalSettings();
    double tolerance = settings.defaults.searchTolerance;
    // A tolerance of 0 is accepted; only negative or unparsable text is refused.
    if (const auto text = call.option("--tolerance")) {
        const auto value = parseDouble(*text);
        if (!value || *value < 0) throw UsageError("--tolerance takes a percentage: " + *text);
        tolerance = *value;
    }

    const bool several = call.rawArguments().size() > 1;
    std::vector<std::string> columns{"number", "mass", "intensity", "on"};
    if (screening) columns.push_back("reason");
    if (several) columns.insert(columns.begin(), "file");
    Table table(columns);
    // "-" stands for standard input. It never shows, because the file column needs several FILE
    // arguments.
    std::vector<std::string> sources = clipboard ? std::vector<std::string>{"-"} : call.rawArguments();
    for (const std::string& name : sources) {
        PeakList list = clipboard ? readClipboard(call) : readList(call, name, choice);
        PeakEnableModel model(list);
        // Background and adduct screening share one sink, so the first error of either fails the
        // command once both have run.
        Messages messages;
        {
            ScopedMessageSink scoped(messages.sink);
            if (const auto background = call.pathOption("--background"))
                model.screenBackground(*background, tolerance);
            if (const auto adducts = call.pathOption("--adducts"))
                model.screenAdducts(*adducts, tolerance, kPeakMassAverage, globalMassTable().elements);
        }
        if (const auto error = messages.error()) throw InputError(*error);
        // With false the disabled peaks stay in their slots, so the row numbers and reason(i + 1)
        // keep each peak's number in the list; the --out step applies again with true.
        model.apply(list, false);
        // Every slot up to kMaxPeaks is visited, and slots without a positive mass are skipped, so
        // the numbers can leave gaps.
        for (size_t i = 0; i < kMaxPeaks; ++i) {
            const Peak& peak = list[i];
            if (!(peak.mass > 0)) continue;
            std::vector<Cell> row{static_cast<long long>(i + 1), Fixed{peak.mass, kMassDecimals},
                                  Fixed{peak.intensity, kIntensityDecimals}, static_cast<long long>(peak.on)};
            if (screening) row.push_back(model.reason(static_cast<int>(i) + 1));
            if (several) row.insert(row.begin(), name);
            table.addRow(row);
        }
        if (const auto out = call.pathOption("--out")) {
            // The file gets what the searches would use: the disabled peaks go, and no hole is left.
            model.apply(list, true);
            Messages writeMessages;
            {
                ScopedMessageSink scoped(writeMessages.sink);
                // The written list carries the mass-search tolerance from the settings, not the
                // screening tolerance.
                WritePeptideList(*out, list, settings.massSearch.tolerancePercent);
            }
            if (const auto error = writeMessages.error()) throw InputError(*error);
        }
    }
    // The table is printed only after every file is read, so a failure in any file leaves no table
    // at all.
    call.print(table);
    return kExitOk;
}

}  // namespace

// minArguments is 0 for --clipboard and the other modes; runPeaks itself demands a FILE or
// --clipboard for the peak list.
CommandSpec peaksCommand() {
    return {
        .name = "peaks",
        .arguments = "[FILE...]",
        .summary = "the peak list of peak-list and spectrum files: number, mass, intensity, on",
        .description =
            "Reads every peak-list format korva knows, and MGF, mzML and mzXML spectrum files (also gzipped). A\n"
            "PKL file (lines of precursor m/z, intensity and charge, each followed by its peaks) is read as a\n"
            "spectrum file by --spectra, --all and --spectrum N. A\n"
            "spectrum file gives the centroid peaks of one spectrum (--spectrum N from 1, or --scan N) or the MH+ of\n"
            "its precursors; above 300 peaks the 300 most intense stay. --background and --adducts disable the peaks\n"
            "a background peptide list or an adduct modification file explains (tolerance: SEARCH TOLERANCE, or\n"
            "--tolerance); --out writes the enabled peaks as a peptide list (.PEP, added to a name without an\n"
            "extension), and nothing when the file could not be read. A value no peak has (negative, infinite,\n"
            "beyond 100,000 Da in a list or 1,000,000 m/z in a spectrum) is refused or left out, naming it.",
        .minArguments = 0,
        .options =
            {
                {"--detect", "", "the text kind, format number and format of each FILE"},
                {"--spectra", "", "the spectra of spectrum files: number, scan, ms_level, precursor_mz, charge, rt, peaks"},
                {"--all", "", "every peak of every spectrum of spectrum files, uncapped"},
                {"--spectrum", "N", "the N-th spectrum of a spectrum file, from 1"},
                {"--scan", "N", "the spectrum with scan number N"},
                {"--precursors", "", "the precursors of the MS/MS spectra, as MH+ (the 300 most intense; said when more)"},
                {"--with-intensities", "", "read intensities (refused for formats that carry none)"},
                {"--clipboard", "", "read standard input as clipboard text"},
                {"--background", "FILE", "disable peaks within tolerance of a background peptide list's masses"},
                {"--adducts", "FILE", "disable adduct and loss peaks of a modification file's masses"},
                {"--tolerance", "PCT", "screening tolerance in percent (default: SEARCH TOLERANCE)"},
                {"--out", "FILE", "write the enabled peaks as a peptide list"},
            },
        .run = runPeaks,
    };
}

}  // namespace korva::cli
