/*
 * Reads, checks and builds a digest database: a set of files sharing one base path. ".INF" is a
 * line-based text description, ".DA2" holds the peptide masses of each protein, ".NAM" or ".NAM64"
 * holds fixed-size name records pointing back into the FastA data files, and ".TXT" is an optional
 * peptide list. Reading goes from the ".INF" text (ParseDigestInfo) to size and identity checks on
 * the other files (CheckDigestSet, DatabaseOnLine). Building (BuildDigestDatabase) detects the
 * FastA layout, streams each entry through DigestWriter into temporaries that hash what they
 * write, derives the classic name file when offsets allow, writes ".INF" carrying the set's
 * identity, then renames everything into place under a folder lock with ".INF" last.
 */
#include "dbsearch/digest_database.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "digest/cleavage_rules.h"
#include "platform/byte_io.h"
#include "platform/file_head.h"
#include "platform/file_lock.h"
#include "platform/file_util.h"

namespace korva {

namespace fs = std::filesystem;

// Seven names, as many as the format codes 0 to 6 that ParseDigestInfo accepts.
const std::array<std::string_view, 7> kDigestFormatNames = {
    "Undetermined",          "3 line FastA, DOS format", "2 line FastA, DOS format", "2 line FastA, VMS format",
    "3 line FastA, VMS format", "EMBL NR, DOS format",   "Swiss, DOS format",
};

namespace {

// ASCII upper-casing; the cast to unsigned char keeps bytes above 127 from reaching toupper as
// negative values.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Truncates to `width`, then pads with blanks, so "P12345" at width 10 becomes "P12345    ".
std::string padded(std::string_view s, size_t width) {
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// Skips leading blanks and tabs and returns the run up to the next blank or tab, so "  abc def"
// gives "abc"; an all-blank or empty input gives an empty view.
std::string_view firstWord(std::string_view s) {
    const size_t start = s.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    s.remove_prefix(start);
    return s.substr(0, s.find_first_of(" \t"));
}

// Empty rather than substr's out_of_range exception when `from` is at or past the end.
std::string_view after(std::string_view s, size_t from) { return from < s.size() ? s.substr(from) : std::string_view{}; }

// Strips every trailing CR and LF, so DOS and Unix line ends compare alike.
std::string_view trimLine(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Two ways of judging the layout. If the first 2000 bytes contain LF but no CR, the VMS branch
// averages the lengths of the first three header lines. Otherwise the DOS branch looks at up to
// 100 lines of the whole head and counts headers, their lengths and two marker positions. The
// cut-off in both branches is an average header length of 14.
int DetectDigestFormat(std::string_view head, std::string_view fileName) {
    const std::string_view first2000 = head.substr(0, 2000);
    if (first2000.find('\r') == std::string_view::npos && first2000.find('\n') != std::string_view::npos) {
        int headers = 0;
        size_t total = 0;
        for (size_t pos = 0; pos < first2000.size() && headers < 3; ++pos) {
            // A ">" counts only at the very start of the buffer or right after a newline.
            if (first2000[pos] != '>' || (pos > 0 && first2000[pos - 1] != '\n')) continue;
            size_t length = 0;
            while (length < 21 && pos + 1 + length < first2000.size() && first2000[pos + 1 + length] != '\n') ++length;
            total += length;
            ++headers;
        }
        // Fewer than three headers give no average to judge by.
        if (headers < 3) return kFormatUndetermined;
        return total / 3.0 < 14 ? kFormat3LineVms : kFormat2LineVms;
    }
    int h = 0, slashColon = 0, pipe4 = 0;
    size_t total = 0;
    size_t pos = 0;
    // A final line without "\n" runs to the end of the head; pos then passes head.size() and the
    // loop ends.
    for (int line = 0; line < 100 && pos < head.size(); ++line) {
        size_t end = head.find('\n', pos);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view text = trimLine(head.substr(pos, end - pos));
        pos = end + 1;
        if (text.empty() || text[0] != '>') continue;
        ++h;
        // Length here includes the ">" and is not capped, unlike the VMS branch.
        total += text.size();
        // Counts headers with "/" at index 1 and ":" at index 2.
        if (text.size() > 2 && text[1] == '/' && text[2] == ':') ++slashColon;
        if (text.size() > 3 && text[3] == '|') ++pipe4;
    }
    // No header lines among the scanned ones means the layout cannot be judged at all.
    if (h == 0) return kFormatUnknown;
    int code = kFormat2LineDos;
    if (static_cast<double>(total) / h < 14) {
        code = kFormat3LineDos;
    } else {
        std::string stem = fs::path(std::string(fileName)).stem().string();
        stem = upper(stem);
        // "h - 1" lets one header break the pattern: 5 headers with 4 having "|" at index 3 still
        // qualify. The Swiss layout also needs the file stem, upper-cased, to be SWISS or
        // SWISSNEW.
        if (pipe4 >= h - 1 && (stem == "SWISS" || stem == "SWISSNEW")) code = kFormatSwiss;
    }
    // Checked last, so the EMBL NR marker overrides both the 3 line and the Swiss choice.
    if (slashColon >= h - 1) code = kFormatEmblNr;
    return code;
}

// Exact, case-sensitive lookup of a database prefix; any other prefix keeps its first three
// characters (fewer if shorter), so "swiss" gives "sp_" and "xyz12" gives "xyz".
std::string EmblPrefixCode(std::string_view prefix) {
    static constexpr std::pair<std::string_view, std::string_view> codes[] = {
        {"swissnew", "spn"}, {"swiss", "sp_"}, {"trembl", "tr_"}, {"sptrembl", "spt"},
        {"gp", "gp_"},       {"pironly", "pir"}, {"pdb", "pdb"},  {"tremblnew", "trn"},
    };
    for (const auto& [name, code] : codes)
        if (prefix == name) return std::string(code);
    return std::string(prefix.substr(0, 3));
}

// Produces the fixed-width accession (10) and description (30) of one entry for a given format.
// The description defaults to the first 30 characters of the header after ">"; 3 line formats take
// it from the following line instead.
EntryLabels DigestEntryLabels(int format, std::string_view header, std::string_view nextLine) {
    header = trimLine(header);
    nextLine = trimLine(nextLine);
    // Positions below count the ">" as the first character; words are taken without it.
    const std::string_view text = !header.empty() && header[0] == '>' ? header.substr(1) : header;
    const std::string_view word = firstWord(text);
    std::string accession;
    std::string description(text.substr(0, 30));
    switch (format) {
        case kFormat3LineDos: {
            // Accession is up to 10 characters straight after the first ";" of the header, blanks
            // included.
            const size_t semi = header.find(';');
            if (semi != std::string_view::npos) accession = std::string(after(header, semi + 1).substr(0, 10));
            description = std::string(nextLine.substr(0, 30));
            break;
        }
        // For ">/:swiss|P12345|ABC_HUMAN desc": the prefix between the first ":" or "|" and the
        // next one is "swiss", and the word after the first "|" is "P12345". The accession becomes
        // "sp_P12345" and the description starts after the blank at index 25, giving "desc".
        case kFormatEmblNr: {
            const size_t fieldStart = header.find_first_of(":|");
            if (fieldStart != std::string_view::npos) {
                const std::string_view rest = after(header, fieldStart + 1);
                const std::string_view prefix = rest.substr(0, rest.find_first_of(":|"));
                std::string_view second;
                const size_t bar = header.find('|');
                if (bar != std::string_view::npos) {
                    second = after(header, bar + 1);
                    second = second.substr(0, second.find('|'));
                    second = second.substr(0, second.find_first_of(" \t"));
                }
                accession = EmblPrefixCode(prefix) + std::string(second);
            }
            // Without a blank in the first 30 characters the description starts at index 30 of the
            // header.
            const size_t blank = header.substr(0, 30).find(' ');
            const size_t from = blank != std::string_view::npos ? blank + 1 : 30;
            description = std::string(after(header, from).substr(0, 30));
            break;
        }
        case kFormatSwiss:
            // First word, at most 10 characters, or 9 when its tenth character is "|".
            accession = std::string(word.substr(0, word.size() > 9 && word[9] == '|' ? 9 : 10));
            break;
        case kFormat2LineVms:
        case kFormat3LineVms: {
            const size_t semi = header.find(';');
            // The ";" counts only at index 2 to 4 (">" is index 0) and before the first blank or
            // tab, so ">P1;ABC123 text" gives "ABC123". With no ";" at all, npos fails the "<= 4"
            // test and the first word is used.
            if (semi >= 2 && semi <= 4 && semi < header.find_first_of(" \t"))
                accession = std::string(firstWord(after(header, semi + 1)).substr(0, 10));
            else
                accession = std::string(word.substr(0, 10));
            if (format == kFormat3LineVms) description = std::string(nextLine.substr(0, 30));
            break;
        }
        default:
            // Headers with "IP" at indexes 1 and 2 take their accession from the first word
            // beginning at index 8.
            if (header.size() > 2 && header[1] == 'I' && header[2] == 'P')
                accession = std::string(firstWord(after(header, 8)).substr(0, 10));
            else
                accession = std::string(word.substr(0, 10));
            break;
    }
    // Control bytes become blanks, so the fixed-width name record holds no bytes below 32.
    for (char& c : accession)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    for (char& c : description)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return {padded(accession, 10), padded(description, 30)};
}

// map_ is indexed by byte. Each letter that the mass table knows as a residue maps to its
// upper-case form from both cases; the constructor sets no other entries.
DigestResidueFilter::DigestResidueFilter(const MassTable& table) {
    for (int c = 'A'; c <= 'Z'; ++c) {
        if (!table.isResidueCode(static_cast<char>(c))) continue;
        map_[static_cast<uint8_t>(c)] = static_cast<char>(c);
        map_[static_cast<uint8_t>(c - 'A' + 'a')] = static_cast<char>(c);
    }
}

// Appends the mapped residue of each byte and drops bytes whose entry is zero, such as letters
// that are not residue codes.
void DigestResidueFilter::append(std::string_view raw, std::string& residues) const {
    for (char c : raw)
        if (const char r = map_[static_cast<uint8_t>(c)]) residues.push_back(r);
}

// Integer mass tables indexed by byte, for summing without floating point. Average and
// monoisotopic masses are scaled by 10000 and rounded, so 71.0788 becomes 710788; averageMilli is
// copied from the table's milliMass entry.
DigestMassTables::DigestMassTables(const MassTable& table) {
    for (int c = 0; c < 256; ++c) {
        const char code = static_cast<char>(c);
        // Bytes below 33 (control characters and blank) are never residues here and keep their
        // default entry.
        if (c < 33 || !table.isResidueCode(code)) continue;
        average[c] = std::llround(ResidueMass(table, kAverageMass, code) * 10000.0);
        mono[c] = std::llround(ResidueMass(table, kMonoMass, code) * 10000.0);
        averageMilli[c] = table.entryFor(code).milliMass[kAverageMass];
    }
    const auto& n = table.terminals.nTerminal[0].mass;
    const auto& cterm = table.terminals.cTerminal[0].mass;
    // The terminal sum uses the first N-terminal and first C-terminal entries and is added once
    // per peptide by DigestWriter::write.
    terminalAverage = std::llround((n[kAverageMass] + cterm[kAverageMass]) * 10000.0);
    terminalMono = std::llround((n[kMonoMass] + cterm[kMonoMass]) * 10000.0);
}

// Codes 0 and 1 have their own tags; every other state of CysState becomes "CYS MOD". The tag is
// stored as spare1 of a built description.
std::string CysStateTag(const MassTable& table) {
    switch (CysState(table)) {
        case 0: return "CYS SS";
        case 1: return "CYS SH";
        default: return "CYS MOD";
    }
}

// ---- ".INF" ----

std::string WriteDigestInfoText(const DigestInfo& info) {
    // Layout read back by ParseDigestInfo: type, kind, two spare lines, file count, entry count,
    // one path per data file, enzyme, condition, mass kind, format code, comment and mass file.
    // Each line is cut to its width and ended with CRLF.
    std::string out;
    auto line = [&](std::string_view s, size_t width) {
        out += s.substr(0, width);
        out += "\r\n";
    };
    line(info.databaseType, 20);
    line(info.databaseKind, 40);
    line(info.spare1, 20);
    line(info.spare2, 20);
    line(std::to_string(info.dataFiles.size()), 20);
    line(std::to_string(info.entries), 20);
    // make_preferred writes paths with the platform's own separator; portablePath undoes this when
    // reading.
    for (const std::string& path : info.dataFiles) line(fs::path(path).make_preferred().string(), 255);
    line(info.enzyme, 20);
    line(info.condition, 20);
    line(info.massKind, 10);
    line(std::to_string(info.formatCode), 20);
    line(info.comment, 80);
    line(info.massFile, 40);
    return out;
}

namespace {

// Accepts blanks around an optional "-" and decimal digits only, so " 42 " gives 42 while "+5",
// "-" and "" give nothing. The 18-character cap keeps v below 10^18, inside int64_t, with no
// overflow check needed.
std::optional<int64_t> parseInt(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty() || s.size() > 18) return std::nullopt;
    bool negative = s.front() == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

// A path written on any system: "\" or "/" separators, a drive prefix dropped.
std::string portablePath(std::string_view text) {
    // "C:\db\pir1.seq" becomes "/db/pir1.seq"; a drive prefix is recognised only as a letter
    // followed by ":".
    std::string path(text);
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') path.erase(0, 2);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

// Splits on "\n" with CR removed, and needs at least six lines. The file count must be 1 to
// kMaxDigestDataFiles and the entry count must fit int32_t, after which files+3 further lines are
// required. Format code, comment and mass file are optional trailing lines. Fields are cut to the
// widths WriteDigestInfoText uses.
std::optional<DigestInfo> ParseDigestInfo(std::string_view text, std::string* error, const std::string& digestFolder,
                                          const std::string& systemFolder) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    // A final "\n" adds no empty line, because the loop stops once pos reaches the end.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(trimLine(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    auto fail = [&](std::string why) -> std::optional<DigestInfo> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (lines.size() < 6) return fail("digest description too short");
    DigestInfo info;
    info.databaseType = std::string(lines[0].substr(0, 20));
    info.databaseKind = std::string(lines[1].substr(0, 40));
    info.spare1 = std::string(lines[2].substr(0, 20));
    info.spare2 = std::string(lines[3].substr(0, 20));
    const auto files = parseInt(lines[4]);
    const auto entries = parseInt(lines[5]);
    if (!files || *files < 1 || *files > kMaxDigestDataFiles) return fail("bad number of data files");
    if (!entries || *entries < 0 || *entries > std::numeric_limits<int32_t>::max()) return fail("bad number of entries");
    info.entries = static_cast<int32_t>(*entries);
    // Two data files need 6 + 2 + 3 = 11 lines: the fixed head, two paths, then enzyme, condition
    // and mass kind.
    const size_t need = 6 + static_cast<size_t>(*files) + 3;
    if (lines.size() < need) return fail("digest description too short");
    for (int64_t k = 0; k < *files; ++k) {
        std::string path = portablePath(lines[6 + k].substr(0, 255));
        // A recorded path that does not exist is replaced by the file of the same name in
        // `digestFolder`, but only when that one exists; otherwise the recorded path stays.
        if (!digestFolder.empty() && !fs::exists(path)) {
            const fs::path local = fs::path(digestFolder) / fs::path(path).filename();
            if (fs::exists(local)) path = local.string();
        }
        info.dataFiles.push_back(path);
    }
    size_t k = 6 + static_cast<size_t>(*files);
    info.enzyme = std::string(lines[k++].substr(0, 20));
    info.condition = std::string(lines[k++].substr(0, 20));
    info.massKind = std::string(lines[k++].substr(0, 10));
    if (k < lines.size()) {
        const auto code = parseInt(lines[k++]);
        // A format code line, when present, must parse and lie in 0..6, or the whole description
        // is rejected.
        if (!code || *code < 0 || *code > 6) return fail("bad format code");
        info.formatCode = static_cast<int32_t>(*code);
    }
    if (k < lines.size()) info.comment = std::string(lines[k++].substr(0, 80));
    if (k < lines.size()) {
        // Only a bare name: a mass file comes from the program's own folder.
        info.massFile = fs::path(portablePath(lines[k++].substr(0, 40))).filename().string();
        // With a system folder given, a mass file not found there is cleared instead of failing.
        if (!systemFolder.empty() && !info.massFile.empty() && !fs::exists(fs::path(systemFolder) / info.massFile))
            info.massFile.clear();
    }
    return info;
}

std::optional<DigestInfo> ReadDigestInfo(const std::string& infPath, std::string* error, const std::string& digestFolder,
                                         const std::string& systemFolder) {
    // Reads at most the first 64 KiB; anything after that is not seen by ParseDigestInfo.
    std::ifstream in(infPath, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + infPath;
        return std::nullopt;
    }
    std::string text(64 * 1024, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return ParseDigestInfo(text, error, digestFolder, systemFolder);
}

// ---- description record ----

std::array<uint8_t, kDescriptionRecordSize> EncodeDescriptionRecord(const DigestInfo& info) {
    // Fixed byte offsets in a zeroed record. Data-file paths take 256-byte slots starting at 112,
    // so four slots end at 1136, where the comment starts. The path count written is capped at
    // kMaxDigestDataFiles.
    std::array<uint8_t, kDescriptionRecordSize> r{};
    ByteWriter w(r.data(), r.size());
    w.shortString(0, 20, info.databaseType);
    w.shortString(21, 40, info.databaseKind);
    w.shortString(62, 20, info.spare1);
    w.shortString(83, 20, info.spare2);
    const size_t files = std::min<size_t>(info.dataFiles.size(), kMaxDigestDataFiles);
    w.u32(104, static_cast<uint32_t>(files));
    w.i32(108, info.entries);
    for (size_t k = 0; k < files; ++k) w.shortString(112 + 256 * k, 255, info.dataFiles[k]);
    w.shortString(1136, 80, info.comment);
    w.shortString(1217, 20, info.enzyme);
    w.shortString(1238, 20, info.condition);
    w.shortString(1259, 10, info.massKind);
    // The format code is kept in 16 bits; DecodeDescriptionRecord reads it back as signed.
    w.u16(1270, static_cast<uint16_t>(info.formatCode));
    w.shortString(1540, 40, info.massFile);
    return r;
}

DigestInfo DecodeDescriptionRecord(const std::array<uint8_t, kDescriptionRecordSize>& bytes) {
    const ByteReader r(bytes.data(), bytes.size());
    DigestInfo info;
    info.databaseType = r.shortString(0, 20);
    info.databaseKind = r.shortString(21, 40);
    info.spare1 = r.shortString(62, 20);
    info.spare2 = r.shortString(83, 20);
    // The stored count is clamped to kMaxDigestDataFiles, as when encoding, before any slot is
    // read.
    const uint32_t files = std::min<uint32_t>(r.u32(104), kMaxDigestDataFiles);
    info.entries = r.i32(108);
    for (uint32_t k = 0; k < files; ++k) info.dataFiles.push_back(r.shortString(112 + 256 * k, 255));
    info.comment = r.shortString(1136, 80);
    info.enzyme = r.shortString(1217, 20);
    info.condition = r.shortString(1238, 20);
    info.massKind = r.shortString(1259, 10);
    info.formatCode = r.i16(1270);
    info.massFile = r.shortString(1540, 40);
    return info;
}

// ---- ".DA2" and ".NAM" ----

std::optional<std::vector<DigestProtein>> ParseDa2(std::string_view bytes, std::string* error) {
    // ".DA2" is a run of 32-bit integers. Each protein has a peptide count n, the protein mass,
    // then n (average, mono) pairs, so n=2 takes six integers and the next protein starts six
    // further on.
    auto fail = [&](std::string why) -> std::optional<std::vector<DigestProtein>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.size() % 4 != 0) return fail("peptide mass file length is no multiple of 4");
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t count = bytes.size() / 4;
    std::vector<DigestProtein> proteins;
    size_t k = 0;
    while (k < count) {
        const auto n = static_cast<int32_t>(loadLe32(p + 4 * k));
        // A count outside 0..kMaxDigestPeptides, or a record reaching past the end, rejects the
        // whole file and names the integer index.
        if (n < 0 || n > kMaxDigestPeptides) return fail("bad peptide count at integer " + std::to_string(k));
        if (k + 2 + 2 * static_cast<size_t>(n) > count) return fail("peptide mass file cut short");
        DigestProtein protein;
        // position is the integer index of the protein's count word, not a byte offset.
        protein.position = static_cast<int64_t>(k);
        protein.proteinMass = static_cast<int32_t>(loadLe32(p + 4 * (k + 1)));
        protein.peptides.resize(static_cast<size_t>(n));
        for (int32_t j = 0; j < n; ++j) {
            protein.peptides[j][0] = static_cast<int32_t>(loadLe32(p + 4 * (k + 2 + 2 * j)));
            protein.peptides[j][1] = static_cast<int32_t>(loadLe32(p + 4 * (k + 3 + 2 * j)));
        }
        k += 2 + 2 * static_cast<size_t>(n);
        proteins.push_back(std::move(protein));
    }
    return proteins;
}

std::vector<uint8_t> EncodeNamRecord(const NamRecord& record, bool wide) {
    // Starts all blank, so unused bytes past the offset stay blanks. The layout is a 10-byte
    // accession, a 30-byte description, the data-file number as one byte at 40, and the offset
    // from 41 in 8 bytes when wide or 4 otherwise.
    std::vector<uint8_t> out(wide ? kNam64RecordSize : kNamRecordSize, ' ');
    const std::string acc = padded(record.accession, 10);
    const std::string desc = padded(record.description, 30);
    std::memcpy(out.data(), acc.data(), 10);
    std::memcpy(out.data() + 10, desc.data(), 30);
    out[40] = static_cast<uint8_t>(record.dataFile);
    storeLe(out.data() + 41, record.offset, wide ? 8 : 4);
    return out;
}

namespace {
constexpr std::string_view kNam64Magic = "KORVANAM64";

// kNam64HeadSize zero bytes with the magic at the start and a version byte of 1 at index 10; index
// 11 stays zero, which ParseNam requires.
std::string nam64Head() {
    std::string head(kNam64HeadSize, '\0');
    std::memcpy(head.data(), kNam64Magic.data(), kNam64Magic.size());
    head[10] = 1;   // version
    return head;
}
}  // namespace

// The wide layout must open with the magic and version 1 (with a zero after it), and its head is
// dropped before the records. The remaining length must be a whole number of records. Accession
// and description keep their blank padding.
std::optional<std::vector<NamRecord>> ParseNam(std::string_view bytes, bool wide, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::vector<NamRecord>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (wide) {
        if (bytes.size() < kNam64HeadSize || bytes.substr(0, kNam64Magic.size()) != kNam64Magic)
            return fail("not a wide name file");
        if (bytes[10] != 1 || bytes[11] != 0) return fail("wide name file of an unknown version");
        bytes.remove_prefix(kNam64HeadSize);
    }
    const size_t size = wide ? kNam64RecordSize : kNamRecordSize;
    if (bytes.size() % size != 0) return fail("name file length is no multiple of its record");
    std::vector<NamRecord> records;
    records.reserve(bytes.size() / size);
    for (size_t at = 0; at < bytes.size(); at += size) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        NamRecord r;
        r.accession.assign(bytes.data() + at, 10);
        r.description.assign(bytes.data() + at + 10, 30);
        r.dataFile = p[40];
        // Data-file numbers are 1-based; 0 or anything above kMaxDigestDataFiles rejects the file.
        if (r.dataFile < 1 || r.dataFile > kMaxDigestDataFiles) return fail("bad data file number");
        r.offset = loadLe(p + 41, wide ? 8 : 4);
        records.push_back(std::move(r));
    }
    return records;
}

// ---- the set's identity ----

namespace {

// spare2 starting with this tag marks a description that carries a set identity.
constexpr std::string_view kIdentityTag = "ID ";

// Valid for shifts of 1 to 63; a shift of 0 or 64 would shift the right operand by 64 bits, which
// C++ leaves undefined. Callers here use 27 and 32.
uint64_t rotateLeft(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

// Xor-shift and multiply rounds that spread each input bit over the whole word; used on the final
// state and on the combined set identity.
uint64_t avalanche(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Sixteen upper-case hex digits, most significant first and zero-filled, so 255 gives
// "00000000000000FF".
std::string hex16(uint64_t v) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out(16, '0');
    for (int k = 15; k >= 0; --k, v >>= 4) out[static_cast<size_t>(k)] = digits[v & 15];
    return out;
}

}  // namespace

// Streaming hash over 8-byte words. The result depends only on the byte sequence, not on how it
// was split, so updates of 3 then 5 bytes equal one update of 8. Bytes of an incomplete word wait
// in pending_ until a later call fills it.
void SetDigest::update(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    length_ += size;
    // First tops up a word left partial by the previous call.
    while (size > 0 && pendingSize_ > 0) {
        pending_[pendingSize_++] = *p++;
        --size;
        if (pendingSize_ == 8) {
            mix(getLe64(pending_));
            pendingSize_ = 0;
        }
    }
    // Whole words are then mixed straight from the input without buffering.
    for (; size >= 8; p += 8, size -= 8) mix(getLe64(p));
    for (; size > 0; --size) pending_[pendingSize_++] = *p++;
}

// Works on a copy, so the stream can keep growing after a finish. The tail is zero-padded and
// always mixed, even when empty, and the byte count after it, so inputs that differ only by
// trailing zero bytes still differ.
uint64_t SetDigest::finish() const {
    SetDigest last = *this;
    uint8_t tail[8] = {};
    std::memcpy(tail, pending_, pendingSize_);
    last.mix(getLe64(tail));
    last.mix(length_);
    return avalanche(last.state_);
}

void SetDigest::mix(uint64_t word) { state_ = rotateLeft(state_ ^ (word * 0x9E3779B97F4A7C15ULL), 27) * 0xC2B2AE3D27D4EB4FULL + 1; }

// Byte 0 is least significant whatever the machine's byte order, so digests match across
// platforms.
uint64_t SetDigest::getLe64(const uint8_t* p) {
    uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = v << 8 | p[k];
    return v;
}

// "ID " plus 16 hex digits. Rotating the names digest by 32 makes the two digests enter unevenly
// rather than as a plain xor.
std::string DigestSetIdentity(uint64_t da2Digest, uint64_t namesDigest) {
    return std::string(kIdentityTag) + hex16(avalanche(da2Digest ^ rotateLeft(namesDigest, 32)));
}

bool HasDigestSetIdentity(const DigestInfo& info) { return info.spare2.starts_with(kIdentityTag); }

namespace {

// The digest of a whole file; nothing when it cannot be read to its end.
std::optional<uint64_t> fileDigest(const std::string& path) {
    // Reads in 1 MiB chunks; a stream error gives no digest rather than a digest of part of the
    // file.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    SetDigest digest;
    std::vector<char> buffer(1 << 20);
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) digest.update(buffer.data(), n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return digest.finish();
}

std::string remakeHint(const std::string& base) {
    return ": make the digest database again (korva digestdb, or Make digest database) or restore " + base +
           ".* from one copy";
}

}  // namespace

namespace {

// The sizes: as many proteins in ".DA2" and records in the name file as ".INF" says.
std::string checkSizes(const std::string& base, const DigestInfo& info, bool* wideNames) {
    // Returns an empty string when sizes agree, else a message. ".DA2" is walked by its count
    // words alone, jumping 8 + 8n bytes per protein: two header integers and n pairs of 4-byte
    // integers.
    std::error_code ec;
    const std::string da2Path = base + ".DA2";
    const uint64_t da2Size = fs::file_size(da2Path, ec);
    if (ec) return "missing " + da2Path;
    // Walk the counts only: a whole file is as many proteins as the description says.
    std::ifstream da2(da2Path, std::ios::binary);
    uint64_t at = 0;
    int64_t proteins = 0;
    while (at < da2Size) {
        uint8_t b[4];
        da2.seekg(static_cast<std::streamoff>(at));
        // A failed read stops the walk short of the file size, which the size test below then
        // reports.
        if (!da2.read(reinterpret_cast<char*>(b), 4)) break;
        const auto n = static_cast<int32_t>(loadLe32(b));
        // A count out of range also stops the walk, leaving `at` unequal to the size.
        if (n < 0 || n > kMaxDigestPeptides) break;
        at += 8 + 8 * static_cast<uint64_t>(n);
        ++proteins;
    }
    // Both must hold: the walk lands exactly on the file's end, and the protein count equals the
    // entries in ".INF".
    if (at != da2Size || proteins != info.entries) return base + ".DA2 does not match " + base + ".INF";
    // ".NAM64" wins whenever it exists; ".NAM" is checked only without it.
    const bool wide = fs::exists(base + ".NAM64", ec);
    if (wideNames) *wideNames = wide;
    const std::string namPath = base + (wide ? ".NAM64" : ".NAM");
    const uint64_t namSize = fs::file_size(namPath, ec);
    if (ec) return "missing " + namPath + remakeHint(base);
    // The wide file adds its head: 1000 entries need kNam64HeadSize + 1000 × kNam64RecordSize
    // bytes, the classic file 1000 × kNamRecordSize.
    const uint64_t expected = wide ? kNam64HeadSize + kNam64RecordSize * static_cast<uint64_t>(info.entries)
                                   : kNamRecordSize * static_cast<uint64_t>(info.entries);
    if (namSize != expected) return namPath + " does not match " + base + ".INF";
    return {};
}

}  // namespace

// Sizes first, because they are cheap. A description with an identity then has both files hashed
// in full and compared with spare2, which catches a set whose files come from different runs.
std::string CheckDigestSet(const std::string& base, const DigestInfo& info, bool* wideNames) {
    bool wide = false;
    if (std::string error = checkSizes(base, info, &wide); !error.empty()) return error;
    if (wideNames) *wideNames = wide;
    // An older maker wrote no identity; such a set is taken on its sizes alone.
    if (!HasDigestSetIdentity(info)) return {};
    const std::string da2Path = base + ".DA2";
    const std::string namPath = base + (wide ? ".NAM64" : ".NAM");
    const std::optional<uint64_t> da2Digest = fileDigest(da2Path);
    const std::optional<uint64_t> namDigest = fileDigest(namPath);
    // The message names ".DA2" when that read failed, else the name file.
    if (!da2Digest || !namDigest) return "cannot read " + (da2Digest ? namPath : da2Path);
    if (DigestSetIdentity(*da2Digest, *namDigest) != info.spare2)
        return da2Path + " and " + namPath + " are not the files " + base +
               ".INF was made with (a run that was stopped while it replaced them, or files of another database)" +
               remakeHint(base);
    return {};
}

// Lighter than CheckDigestSet: it checks the ".INF" parse, the sizes and that each data file
// exists, but never hashes the files. info is filled even when a later check fails; ok is set only
// when every check passes.
OnLineStatus DatabaseOnLine(const std::string& base, const std::string& digestFolder) {
    OnLineStatus status;
    std::string why;
    const std::optional<DigestInfo> info = ReadDigestInfo(base + ".INF", &why, digestFolder);
    if (!info) {
        status.error = why;
        return status;
    }
    status.info = *info;
    status.error = checkSizes(base, *info, &status.wideNames);
    if (!status.error.empty()) return status;
    for (const std::string& path : info->dataFiles)
        if (!fs::exists(path)) {
            status.error = "missing data file " + path;
            return status;
        }
    status.ok = true;
    return status;
}

bool ValidDigestName(std::string_view name) {
    // Names of 1 to 200 characters, each a letter, digit or "_".
    if (name.empty() || name.size() > 200) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

std::string ProposedDigestName(std::string_view enzyme, std::string_view massFile) {
    // Enzyme "Trypsin" with mass file "avg.mas" gives "Trypavg_". The c > 0 test sends NUL and any
    // negative char to "_" along with other non-alphanumerics. Only when both inputs are empty
    // does "digest" stand in.
    std::string name = std::string(enzyme.substr(0, 4)) + std::string(massFile.substr(0, 4));
    for (char& c : name)
        if (!(c > 0 && std::isalnum(static_cast<unsigned char>(c)))) c = '_';
    return name.empty() ? std::string("digest") : name;
}

// The given path is always first. A file name starting with PIR1 in any case adds siblings with
// its fourth character set to 2, 3 and 4 in the same folder, stopping at the first one missing or
// at kMaxDigestDataFiles.
std::vector<std::string> DigestDataFiles(const std::string& databasePath) {
    std::vector<std::string> files{databasePath};
    const fs::path path(databasePath);
    const std::string name = path.filename().string();
    if (name.size() < 4 || upper(name.substr(0, 4)) != "PIR1") return files;
    for (char k = '2'; k <= '4' && static_cast<int>(files.size()) < kMaxDigestDataFiles; ++k) {
        std::string sibling = name;
        sibling[3] = k;
        const fs::path next = path.parent_path() / sibling;
        if (!fs::exists(next)) break;
        files.push_back(next.string());
    }
    return files;
}

// ---- the maker ----

namespace {

// Output to a temporary file of this process with a byte count and the digest of what went out, failing once
// the test hook's budget is spent.
class CountingFile {
public:
    // A temporary beside `finalPath`, to be renamed onto it.
    bool open(const std::string& finalPath, uint64_t* budget) {
        budget_ = budget;
        // createTemporaryBeside fills path_, so discard can remove the file when fdopen fails
        // after the descriptor was made.
        const int fd = createTemporaryBeside(finalPath, path_);
        if (fd < 0) return false;
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
            ::close(fd);
            discard();
            return false;
        }
        // A 1 MiB buffer for the many small record writes.
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
        return true;
    }
    // Closes and removes the temporary on any way out; after a successful moveTo path_ is empty
    // and nothing is removed.
    ~CountingFile() {
        close();
        discard();
    }
    // The budget pointer may be shared by several files. A write needing the whole remainder or
    // more fails before writing, so with 100 left a write of 60 passes and a following write of 40
    // fails; the remainder therefore never reaches zero. Once failed, every later write returns
    // false.
    bool write(const void* data, size_t size) {
        if (!file_ || failed_) return false;
        if (budget_ && *budget_ != 0) {
            if (size >= *budget_) {
                failed_ = true;
                return false;
            }
            *budget_ -= size;
        }
        if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
        digest_.update(data, size);
        written_ += size;
        return !failed_;
    }
    bool close() {
        if (!file_) return !failed_;
        // fsync before close so data is on disk before the rename; any failure here sticks in
        // failed_.
        if (std::fflush(file_) != 0 || ::fsync(fileno(file_)) != 0) failed_ = true;
        if (std::fclose(file_) != 0) failed_ = true;
        // Nulling file_ makes a second close (as from the destructor) return only the earlier
        // result.
        file_ = nullptr;
        return !failed_;
    }
    // Renames the closed file onto `finalPath`; it is no longer this object's to remove then.
    bool moveTo(const std::string& finalPath, std::error_code& ec) {
        fs::rename(path_, finalPath, ec);
        if (!ec) path_.clear();
        return !ec;
    }
    void discard() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove(path_, ec);
        path_.clear();
    }
    const std::string& path() const { return path_; }
    uint64_t written() const { return written_; }
    uint64_t digest() const { return digest_.finish(); }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    uint64_t* budget_ = nullptr;
    uint64_t written_ = 0;
    SetDigest digest_;
    bool failed_ = false;
};

// Clamps only from above: 3,000,000,000 becomes 2147483647 and sets the flag, while negative
// values pass through unchanged.
int32_t saturate(int64_t v, bool& saturated) {
    if (v > std::numeric_limits<int32_t>::max()) {
        saturated = true;
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(v);
}

// Lines of a file with the byte offset each starts at, whatever its line ends.
class OffsetLineReader {
public:
    explicit OffsetLineReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
        if (file_) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~OffsetLineReader() {
        if (file_) std::fclose(file_);
        std::free(buffer_);
    }
    bool ok() const { return file_ != nullptr; }
    bool readError() const { return file_ && std::ferror(file_); }
    // The next line without its end; false at the end of the file.
    bool next(std::string_view& line, uint64_t& offset) {
        // POSIX getline grows buffer_ as needed; the destructor frees it.
        const ssize_t n = ::getline(&buffer_, &capacity_, file_);
        if (n < 0) return false;
        offset = position_;
        // position_ advances by the full line including its end bytes, so offsets stay exact for
        // LF and CRLF files alike.
        position_ += static_cast<uint64_t>(n);
        line = trimLine(std::string_view(buffer_, static_cast<size_t>(n)));
        return true;
    }

private:
    std::FILE* file_;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    uint64_t position_ = 0;
};

// One entry of a data file as the maker needs it.
struct FastaEntry {
    // The header line as read, ">" included, without its line end.
    std::string header;
    std::string descriptionLine;   // the line after the header in "3 line" formats
    // Upper-case residue codes only, after DigestResidueFilter.
    std::string residues;
    uint64_t offset = 0;           // byte of its ">"
    int fileNumber = 0;            // 1..4
};

// The temporary files of one build and what went into them.
class DigestWriter {
public:
    // budgetPtr_ is null when failAfterBytes is zero, so the files then have no limit. Otherwise
    // one budget is shared by every file of the build, ".INF" included, through budget(). request_
    // is held by reference and must outlive the writer.
    DigestWriter(const DigestBuildRequest& request, const MassTable& table, int format)
        : request_(request),
          specificity_(request.condition, AllResidues(table)),
          masses_(table),
          format_(format),
          budget_(request.failAfterBytes),
          budgetPtr_(request.failAfterBytes ? &budget_ : nullptr) {}

    bool open() {
        const std::string& base = request_.base;
        // Those of a killed run that this one will not write over itself.
        if (!request_.peptideList) removeStaleTemporaries(base + ".TXT");
        // Failure to create any temporary fails the open; the ones already made are removed by
        // their destructors.
        if (!da2_.open(base + ".DA2", budgetPtr_) || !names_.open(base + ".NAM64", budgetPtr_) ||
            (request_.peptideList && !txt_.open(base + ".TXT", budgetPtr_)))
            return false;
        // The name records always go first to the wide temporary; finishNames derives ".NAM" from
        // it afterwards.
        const std::string head = nam64Head();
        return names_.write(head.data(), head.size());
    }

    // The entry's name record, its peptides in ".DA2" and, when asked, in the peptide list.
    bool write(const FastaEntry& entry, DigestBuildResult& result) {
        const EntryLabels labels = DigestEntryLabels(format_, entry.header, entry.descriptionLine);
        maxOffset_ = std::max(maxOffset_, entry.offset);
        const std::vector<uint8_t> namRecord =
            EncodeNamRecord({labels.accession, labels.description, entry.fileNumber, entry.offset}, true);
        if (!names_.write(namRecord.data(), namRecord.size())) return false;
        const std::string& residues = entry.residues;
        specificity_.findSites(residues, sites_);
        bool capped = false;
        // More sites than kMaxDigestPeptides are dropped, and the entry is counted in
        // result.capped.
        const size_t n = std::min<size_t>(sites_.size(), kMaxDigestPeptides);
        if (sites_.size() > n) capped = true;
        // Protein mass in the milli units of averageMilli: water plus the average residue masses.
        int64_t proteinMass = kWaterMilliDalton;
        for (char c : residues) proteinMass += masses_.averageMilli[static_cast<uint8_t>(c)];
        record_.clear();
        record_.push_back(static_cast<int32_t>(n));
        record_.push_back(saturate(proteinMass, capped));
        int32_t start = 0;
        for (size_t k = 0; k < n; ++k) {
            const int32_t end = sites_[k];
            int64_t avg = masses_.terminalAverage, mono = masses_.terminalMono;
            for (int32_t i = start; i < end; ++i) {
                const auto c = static_cast<uint8_t>(residues[static_cast<size_t>(i)]);
                avg += masses_.average[c];
                mono += masses_.mono[c];
            }
            // Sums are in 1e-4 units and stored in 1e-3 units, so 12345678 (1234.5678) is stored
            // as 1234567.
            record_.push_back(saturate(avg / 10, capped));
            record_.push_back(saturate(mono / 10, capped));
            // Called while record_ still holds native ints, before the byte swap below, using the
            // unscaled average.
            if (request_.peptideList && !writePeptideLine(avg, start, end, residues, labels.accession)) return false;
            start = end;
        }
        // Stored little-endian whatever the machine.
        swapLittleEndianInt32s(record_.data(), record_.size());
        if (!da2_.write(record_.data(), record_.size() * 4)) return false;
        result.peptides += static_cast<int64_t>(n);
        if (capped) ++result.capped;
        ++result.entries;
        return true;
    }

    // Closes every file, whatever the others did; false when one could not be written whole.
    bool close() {
        const bool da2 = da2_.close(), names = names_.close(), txt = txt_.close();
        return da2 && names && txt;
    }

    // The name file in the classic layout whenever every offset fits the old 32-bit field.
    bool finishNames(DigestBuildResult& result) {
        // Each classic record is the first kNamRecordSize bytes of its wide record: accession,
        // description, file number and the leading offset bytes. Copying starts after the wide
        // head.
        result.wideNames = maxOffset_ > 0x7fffffffu;
        if (result.wideNames) return true;
        if (!classic_.open(request_.base + ".NAM", budgetPtr_)) return false;
        std::ifstream in(names_.path(), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(kNam64HeadSize));
        char rec[kNam64RecordSize];
        bool good = true;
        while (good && in.read(rec, kNam64RecordSize)) good = classic_.write(rec, kNamRecordSize);
        // The last failed read sets only failbit, so just a real stream error (badbit) fails the
        // copy.
        good = !in.bad() && good;
        return classic_.close() && good;
    }

    uint64_t da2Bytes() const { return da2_.written(); }
    std::string identity(bool wide) const {
        // Digests come from the bytes as written, not from rereading, and use whichever name file
        // will be moved into place.
        return DigestSetIdentity(da2_.digest(), wide ? names_.digest() : classic_.digest());
    }
    CountingFile& da2() { return da2_; }
    CountingFile& names(bool wide) { return wide ? names_ : classic_; }
    CountingFile& txt() { return txt_; }

    uint64_t* budget() { return budgetPtr_; }

private:
    bool writePeptideLine(int64_t average, int32_t start, int32_t end, const std::string& residues,
                          const std::string& accession) {
        char line[160];
        // Average 12345678 with start 0 and end 5 gives " 1234.568\t  1-  5\t", followed by the
        // residues, a tab, the accession and "\n"; start is printed 1-based.
        const int len = std::snprintf(line, sizeof line, "%9.3f\t%3d-%3d\t", static_cast<double>(average) / 1e4,
                                      start + 1, end);
        return txt_.write(line, static_cast<size_t>(len)) &&
               txt_.write(residues.data() + start, static_cast<size_t>(end - start)) && txt_.write("\t", 1) &&
               txt_.write(accession.data(), accession.size()) && txt_.write("\n", 1);
    }

    const DigestBuildRequest& request_;
    const CleavageSpecificity specificity_;
    const DigestMassTables masses_;
    const int format_;
    uint64_t budget_;
    uint64_t* budgetPtr_;
    CountingFile da2_, names_, txt_, classic_;
    std::vector<int32_t> sites_;
    std::vector<int32_t> record_;
    uint64_t maxOffset_ = 0;
};

// Every entry of the data files, in order, through `write`; the residues filtered as every re-digest filters
// them. False with `result.error` set when a file cannot be read or an entry not written; a cancel from the
// progress hook stops after the current entry and sets `cancelled`.
bool readEntries(const std::vector<std::string>& dataFiles, int format, const MassTable& table,
                 const DigestBuildRequest& request, const std::function<bool(const FastaEntry&)>& write,
                 DigestBuildResult& result, bool& cancelled) {
    // Lines before the first header are skipped. A header finishes the previous entry. In 3 line
    // formats the next line is the description. Later lines are filtered into residues until a
    // "*", after which the rest of the entry is ignored.
    const DigestResidueFilter filter(table);
    const bool threeLine = format == kFormat3LineDos || format == kFormat3LineVms;
    FastaEntry entry;
    bool inEntry = false, wantDescription = false, sequenceDone = false;
    auto finish = [&]() {
        if (!write(entry)) return false;
        // result.entries is raised by the writer, so progress is asked after each 500th entry; a
        // false reply cancels.
        if (request.progress && result.entries % 500 == 0 && !request.progress(result.entries)) cancelled = true;
        return true;
    };
    for (const std::string& dataFile : dataFiles) {
        // Data files are numbered from 1 in order; the entry object is reused across files.
        ++entry.fileNumber;
        OffsetLineReader reader(dataFile);
        if (!reader.ok()) {
            result.error = "cannot read " + dataFile;
            return false;
        }
        std::string_view text;
        uint64_t offset = 0;
        // An entry never spans two files: the open one is finished at each file's end.
        inEntry = false;
        while (!cancelled && reader.next(text, offset)) {
            if (!text.empty() && text[0] == '>') {
                if (inEntry && !finish()) return false;
                // On a cancel from that finish, the new header is not started.
                if (cancelled) break;
                entry.header.assign(text);
                entry.offset = offset;
                entry.descriptionLine.clear();
                entry.residues.clear();
                inEntry = true;
                wantDescription = threeLine;
                sequenceDone = false;
                continue;
            }
            if (!inEntry) continue;
            if (wantDescription) {
                entry.descriptionLine.assign(text);
                wantDescription = false;
                continue;
            }
            if (sequenceDone) continue;
            const size_t star = text.find('*');
            if (star != std::string_view::npos) {
                text = text.substr(0, star);
                sequenceDone = true;
            }
            filter.append(text, entry.residues);
        }
        // Only after the loop are read errors checked, so a stream error ends the file early and
        // is reported below.
        if (!cancelled && inEntry && !finish()) return false;
        if (reader.readError()) {
            result.error = "read error in " + dataFile;
            return false;
        }
        if (cancelled) return true;
    }
    // A last progress call with the total; refusing here still makes the build Aborted although
    // every entry was read.
    if (request.progress && !request.progress(result.entries)) cancelled = true;
    return true;
}

DigestInfo describeBuild(const DigestBuildRequest& request, const MassTable& table,
                         const std::vector<std::string>& dataFiles, const DigestBuildResult& result) {
    DigestInfo info;
    info.databaseType = std::string(kDigestDatabaseType);
    info.databaseKind = "FastA";
    info.spare1 = CysStateTag(table);
    // Entries are clamped to the int32_t field of ".INF".
    info.entries = static_cast<int32_t>(std::min<int64_t>(result.entries, std::numeric_limits<int32_t>::max()));
    for (const std::string& f : dataFiles) info.dataFiles.push_back(fs::absolute(f).lexically_normal().string());
    info.enzyme = request.enzyme.substr(0, 20);
    info.condition = request.condition.substr(0, 20);
    info.massKind = "ave/mono";
    // Only an override of 1 to 6 is recorded; a detected format leaves the code 0.
    info.formatCode = request.formatOverride >= 1 && request.formatOverride <= 6 ? request.formatOverride : 0;
    info.comment = request.comment.substr(0, 80);
    // Just the file name, cut to 40 characters, as ParseDigestInfo expects.
    info.massFile = fs::path(request.massFile).filename().string().substr(0, 40);
    return info;
}

// Puts the finished temporaries in place as a set. Under the folder's lock, so that runs at once replace the set
// one after the other, never file by file in turn; ".INF" goes last and names the identity of the files before
// it, so a reader never takes a half-replaced set for a whole one.
std::string replaceSet(const DigestBuildRequest& request, DigestWriter& writer, CountingFile& inf, bool wide) {
    const std::string& base = request.base;
    // The lock is held until return, directory sync included.
    const FolderLock lock(base);
    if (!lock.locked()) return lock.error();
    auto step = [&](std::string_view name) {
        if (request.replacing) request.replacing(name);
    };
    step("locked");
    std::error_code ec;
    // Each move runs only if all before it succeeded, and the hook is told after each one. On a
    // failure part way the files already moved stay in place, and the remaining temporaries are
    // removed by their destructors.
    if (writer.da2().moveTo(base + ".DA2", ec)) step("DA2");
    if (!ec && writer.names(wide).moveTo(base + (wide ? ".NAM64" : ".NAM"), ec)) step("NAM");
    if (!ec && request.peptideList && writer.txt().moveTo(base + ".TXT", ec)) step("TXT");
    if (!ec && inf.moveTo(base + ".INF", ec)) step("INF");
    if (ec) return "cannot put the digest database files in place at " + base + ": " + ec.message();
    // A name file of the other layout belongs to an older set now.
    fs::remove(base + (wide ? ".NAM" : ".NAM64"), ec);
    const std::string folder = folderOf(base);
    // Syncing the folder makes the renames themselves durable; a failed open skips it silently.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return {};
}

}  // namespace

// Steps in order: validate the cleavage rule and name, detect the format, write every entry to
// temporaries, close them, derive the classic name file, write ".INF" with the identity, then
// replace the set.
DigestBuildResult BuildDigestDatabase(const DigestBuildRequest& request, const MassTable& table) {
    DigestBuildResult result;
    if (!CleavageSpecificity(request.condition, AllResidues(table)).valid()) {
        result.error = CleavageStatusMessage(CleavageStatus::InvalidRule, request.condition);
        return result;
    }
    if (!ValidDigestName(fs::path(request.base).filename().string())) {
        result.error = "a digest database name takes letters, digits and \"_\" only";
        return result;
    }
    const std::vector<std::string> dataFiles = DigestDataFiles(request.databasePath);
    // The format is judged only from the head of the first data file. An unreadable head is
    // treated as empty, which gives kFormatUnknown.
    const int detected = DetectDigestFormat(readFileHead(request.databasePath, kDigestDetectionBytes).value_or(""), fs::path(request.databasePath).filename().string());
    const int format = request.formatOverride >= 1 && request.formatOverride <= 6 ? request.formatOverride : detected;
    result.formatCode = format;

    // The writer's temporaries go with it on every way out below.
    DigestWriter writer(request, table, format);
    if (!writer.open()) {
        result.error = "cannot create the digest database files at " + request.base;
        return result;
    }
    bool cancelled = false;
    const bool read = readEntries(
        dataFiles, format, table, request, [&](const FastaEntry& entry) { return writer.write(entry, result); }, result,
        cancelled);
    const bool closed = writer.close();
    if (!read || !closed || cancelled) {
        // Aborted when everything read and closed but a cancel came; any read or close failure is
        // Failed.
        result.status = read && closed ? DigestBuildStatus::Aborted : DigestBuildStatus::Failed;
        if (result.status == DigestBuildStatus::Failed && result.error.empty())
            result.error = "write error: the digest database was not made";
        return result;
    }
    result.da2Bytes = writer.da2Bytes();
    result.dataFiles = static_cast<int>(dataFiles.size());
    if (!writer.finishNames(result)) {
        result.status = DigestBuildStatus::Failed;
        result.error = "write error: the digest database was not made";
        return result;
    }

    result.info = describeBuild(request, table, dataFiles, result);
    // The identity lands in spare2, where CheckDigestSet and HasDigestSetIdentity look for it.
    result.info.spare2 = writer.identity(result.wideNames);
    const std::string infText = WriteDigestInfoText(result.info);
    CountingFile inf;
    // ".INF" draws on the same failure budget as the other files.
    const bool infWritten = inf.open(request.base + ".INF", writer.budget()) &&
                            inf.write(infText.data(), infText.size());
    if (!inf.close() || !infWritten) {
        result.status = DigestBuildStatus::Failed;
        result.error = "write error: the digest database was not made";
        return result;
    }
    // Only this step changes the files at `request.base`; every earlier return leaves the existing
    // set untouched.
    if (std::string error = replaceSet(request, writer, inf, result.wideNames); !error.empty()) {
        result.status = DigestBuildStatus::Failed;
        result.error = std::move(error);
        return result;
    }
    result.status = DigestBuildStatus::Done;
    return result;
}

}  // namespace korva
