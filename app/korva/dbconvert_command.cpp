// korva dbconvert, dbfilter, dbappend and dbpeek: the indexer's database conversions without its window.
#include <charconv>
#include <string>
#include <string_view>

#include "app/korva/cli.h"
#include "indexer/database_conversion.h"
#include "indexer/database_format.h"
#include "platform/file_util.h"
#include "platform/text_codec.h"

namespace korva::cli {

namespace {

std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// An output named without a folder goes beside the input, as the window writes it.
std::string outputPath(const Invocation& call, const std::string& input, const std::string& name) {
    if (name.find('/') != std::string::npos) return call.inputPath(name);
    return joinPath(folderOf(input), name);
}

void requireDone(const ConversionResult& result) {
    if (result.status != ConversionStatus::Done) throw InputError(oneLine(result.error));
}

std::string withoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int runDbConvert(Invocation& call) {
    const std::string mode = call.arguments()[0];
    const std::string shown = call.rawArguments()[1];
    const std::string input = call.inputPath(shown);
    requireInputFile(input, shown, false);
    const std::optional<std::string> out = call.rawOption("--out");
    if (mode != "ncbi-nr" && mode != "embl-nr" && mode != "other" && (call.flag("--max-name") || call.flag("--upper")))
        throw UsageError("--max-name and --upper belong to ncbi-nr, embl-nr and other");
    if (mode != "crlf" && call.flag("--accession-only")) throw UsageError("--accession-only belongs to crlf");
    ConversionResult result;
    if (mode == "swissprot") {
        const std::string base = outputPath(call, input, withoutExtension(out.value_or("SWISS")));
        result = convertSwissProt(input, base);
    } else if (mode == "ncbi-nr" || mode == "embl-nr" || mode == "other") {
        NonRedundantOptions options;
        options.kind = mode == "ncbi-nr" ? NonRedundantKind::Ncbi
                       : mode == "embl-nr" ? NonRedundantKind::Embl
                                           : NonRedundantKind::Other;
        if (const std::optional<std::string> max = call.option("--max-name")) {
            const std::optional<double> n = parseNumber(*max);
            if (!n || *n < 10 || *n > 999 || *n != static_cast<int>(*n))
                throw UsageError("--max-name takes a whole number from 10 to 999, not \"" + cp1252ToUtf8(*max) + "\"");
            options.maxNameLength = static_cast<int>(*n);
        }
        options.upperCase = call.flag("--upper");
        std::string name = out.value_or(mode == "ncbi-nr"   ? "NCBInr"
                                        : mode == "embl-nr" ? "EMBLnr"
                                                            : withoutExtension(fileNameOf(input)));
        if (!fileNameHasExtension(name)) name += ".SEQ";
        result = convertNonRedundant(input, outputPath(call, input, name), options);
    } else if (mode == "crlf") {
        result = convertLineEnds(input, out ? outputPath(call, input, *out) : std::string(), call.flag("--accession-only"));
    } else if (mode == "text") {
        std::string name = out.value_or(withoutExtension(fileNameOf(input)));
        if (!fileNameHasExtension(name)) name += ".seq";
        result = convertPlainText(input, outputPath(call, input, name));
    } else {
        throw UsageError("the conversion is swissprot, ncbi-nr, embl-nr, other, crlf or text, not \"" +
                         cp1252ToUtf8(mode) + "\"");
    }
    requireDone(result);
    Table table({"input", "output", "read", "written", "skipped"});
    table.addRow({shown, result.output, static_cast<long long>(result.read), static_cast<long long>(result.written),
                  static_cast<long long>(result.skipped)});
    call.print(table);
    return kExitOk;
}

int runDbFilter(Invocation& call) {
    const std::string shown = call.rawArguments()[0];
    const std::string input = call.inputPath(shown);
    requireInputFile(input, shown, false);
    FilterOptions options;
    options.ignoreComposition = call.flag("--ignore-composition");
    options.ignoreMass = call.flag("--ignore-mass");
    if (options.ignoreComposition && options.ignoreMass)
        throw UsageError("Cannot ignore both composition and mass!");
    std::string error;
    for (const std::string& limits : call.optionValues("--limits"))
        if (!parseCompositionLimits(limits, options, error)) throw UsageError("--limits takes " + cp1252ToUtf8(error));
    if (const std::optional<std::string> mass = call.option("--mass"))
        if (!parseMassLimits(*mass, options, error)) throw UsageError("--mass takes " + cp1252ToUtf8(error));
    const std::string output = outputPath(call, input, call.rawOption("--out").value_or("DBSORT.DAT"));
    const ConversionResult result = filterDatabase(input, output, options);
    requireDone(result);
    Table table({"database", "output", "read", "written"});
    table.addRow({shown, output, static_cast<long long>(result.read), static_cast<long long>(result.written)});
    call.print(table);
    return kExitOk;
}

int runDbAppend(Invocation& call) {
    const std::string database = call.inputPath(call.rawArguments()[0]);
    const std::string shown = call.rawArguments()[1];
    const std::string file = call.inputPath(shown);
    requireInputFile(database, call.rawArguments()[0], false);
    requireInputFile(file, shown, false);
    const ConversionResult result = appendDatabase(database, file);
    requireDone(result);
    Table table({"database", "added", "bytes"});
    table.addRow({call.rawArguments()[0], shown, static_cast<long long>(result.written)});
    call.print(table);
    call.err() << "korva dbappend: " << oneLine(result.note) << "\n";
    return kExitOk;
}

int runDbPeek(Invocation& call) {
    const std::string shown = call.rawArguments()[0];
    const std::string path = call.inputPath(shown);
    requireInputFile(path, shown, false);
    const std::string text = peekDatabase(path);
    // The view's lines, then the head after the rule.
    auto lineValue = [&](std::string_view key) {
        const size_t at = text.find(key);
        const size_t end = text.find("\r\n", at);
        return text.substr(at + key.size(), end - at - key.size());
    };
    const std::string rule = "----------------------------\r\n";
    Table table({"database", "fasta", "format", "head"});
    table.addRow({shown, lineValue("FastA format: "), lineValue("Format: "), text.substr(text.find(rule) + rule.size())});
    call.print(table);
    return kExitOk;
}

}  // namespace

CommandSpec dbConvertCommand() {
    return {
        .name = "dbconvert",
        .arguments = "swissprot|ncbi-nr|embl-nr|other|crlf|text FILE",
        .summary = "convert a database: flat file to FastA, non-redundant FastA to standard headers, CR LF, text",
        .description =
            "swissprot: a Swiss-Prot/EMBL flat file to NAME.SEQ (\">sp|AC|ID name - species\"), NAME.IDX and\n"
            "NAME.FC1 (NAME from --out, default SWISS). ncbi-nr, embl-nr, other: FastA with one-line headers of at\n"
            "most --max-name characters (EMBL-nr moves the \"[species]\" to the end as \"#species\") and residues in\n"
            "lines of 60, into --out (default NCBInr.SEQ, EMBLnr.SEQ, or the input's name with .SEQ). crlf: LF line\n"
            "ends to CR LF, in place unless --out is given. text: letters ended by \"*\" to numbered FastA entries.\n"
            "An --out without a folder is written beside FILE. Inputs may be gzip-compressed. Outputs appear only\n"
            "when the whole conversion succeeded.",
        .minArguments = 2,
        .maxArguments = 2,
        .options =
            {
                {"--out", "NAME", "the output file (swissprot: the name without extension)"},
                {"--max-name", "N", "the longest header of ncbi-nr, embl-nr and other (default 200)"},
                {"--upper", "", "raise lower-case residues (ncbi-nr, embl-nr, other)"},
                {"--accession-only", "", "crlf: a header of one word gets that word as its description"},
            },
        .run = runDbConvert,
    };
}

CommandSpec dbFilterCommand() {
    return {
        .name = "dbfilter",
        .arguments = "FASTA",
        .summary = "the entries of a database within amino-acid composition and protein mass limits",
        .description =
            "Entries of at least 11 residues whose share of every residue lies within its limits (default 0-20 %)\n"
            "and whose average mass (residues plus water) lies within --mass (default 5-100 kDa) are written to\n"
            "--out (default DBSORT.DAT beside the database), residues in lines of 60.",
        .minArguments = 1,
        .maxArguments = 1,
        .options =
            {
                {"--limits", "D=0-20,...", "percent limits per residue letter (DNTSEQPGAVCMILYFKHWR, * for all)"},
                {"--mass", "LOW-HIGH", "protein mass limits in kDa"},
                {"--ignore-composition", "", "test the mass only"},
                {"--ignore-mass", "", "test the composition only"},
                {"--out", "NAME", "the filtered database"},
            },
        .run = runDbFilter,
    };
}

CommandSpec dbAppendCommand() {
    return {
        .name = "dbappend",
        .arguments = "DB FILE",
        .summary = "append a file to a database",
        .description = "FILE is added to the end of DB (a line end first when DB lacks its last one); DB itself is\n"
                       "refused. DB's index must be made again afterwards (korva index).",
        .minArguments = 2,
        .maxArguments = 2,
        .run = runDbAppend,
    };
}

CommandSpec dbPeekCommand() {
    return {
        .name = "dbpeek",
        .arguments = "FILE",
        .summary = "whether a file is a FastA database, its text kind and its first 10,000 bytes",
        .minArguments = 1,
        .maxArguments = 1,
        .run = runDbPeek,
    };
}

}  // namespace korva::cli
