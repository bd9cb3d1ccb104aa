#include "seqio/library_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "seqio/fasta_writer.h"
#include "seqio/library_record.h"

namespace korva {

namespace {

constexpr int kSavedNoticeTicks = 10;
constexpr size_t kLeadingBlankLimit = 14;   // blanks and line ends skipped before "ID  " or ">"
constexpr std::string_view kSwissProtStart = "ID  ";
constexpr std::string_view kFastaExportPrefix = ">00;KORVA";
constexpr std::string_view kVersionMarker = "ver.";
constexpr std::string_view kLineEnd = "\r\n";

std::function<void(LibraryWriteStage)>& writeHook() {
    static std::function<void(LibraryWriteStage)> hook;
    return hook;
}

void atStage(LibraryWriteStage stage) {
    if (writeHook()) writeHook()(stage);
}

std::optional<int64_t> fileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<int64_t>(info.st_size);
}

void tellTooLarge(const std::string& path) {
    showError("The library " + path + "\rwould grow past " + pascalFormat("%.0n", {static_cast<double>(kMaxLibraryFileSize)}) +
              " bytes and could not be opened again.\rSave the sequence to another file.");
}

bool isBinaryByte(char c) {
    const auto byte = static_cast<uint8_t>(c);
    return byte < 32 && c != '\n' && c != '\r' && c != '\t';
}

// Byte offset of line `index` of text split by SplitLines.
size_t lineOffset(std::string_view text, size_t index) {
    size_t offset = 0;
    for (size_t line = 0; line < index && offset < text.size(); ++line) {
        while (offset < text.size() && text[offset] != '\n' && text[offset] != '\r') ++offset;
        if (offset >= text.size()) break;
        const bool crlf = text[offset] == '\r' && offset + 1 < text.size() && text[offset + 1] == '\n';
        offset += crlf ? 2 : 1;
    }
    return offset;
}

// Classifies the bytes of a library candidate; nullopt when more text is needed to count two records.
std::optional<LibraryFileKind> libraryKind(std::string_view text, bool whole) {
    const std::vector<std::string> lines = SplitLines(text);
    const std::vector<size_t> starts = FindRecordStarts(lines);
    if (starts.size() < 2 && !whole) return std::nullopt;
    const size_t scanned = starts.size() >= 2 ? lineOffset(text, starts[1]) + lines[starts[1]].find('$') + 1
                                              : text.size();
    if (std::any_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(scanned, text.size())),
                    isBinaryByte))
        return LibraryFileKind::Binary;
    if (starts.empty()) return LibraryFileKind::PlainText;
    const size_t firstName = lineOffset(text, starts[0]) + lines[starts[0]].find('$');
    if (firstName >= kLibraryNameWindow) return LibraryFileKind::PlainText;
    return starts.size() == 1 ? LibraryFileKind::SingleRecordLibrary : LibraryFileKind::MultiRecordLibrary;
}

bool splitVersion(std::string_view name, std::string& stem, long long& version) {
    size_t marker = name.rfind(kVersionMarker);
    if (marker == std::string_view::npos) return false;
    std::string_view digits = name.substr(marker + kVersionMarker.size());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    stem = std::string(name.substr(0, marker + kVersionMarker.size()));
    version = std::stoll(std::string(digits));
    return true;
}

// "Lysozyme" -> "Lysozyme ver.1" -> "Lysozyme ver.2" ...; a name that carries a version counts on from it.
std::string uniqueName(const std::string& name, const std::set<std::string>& taken) {
    if (!taken.count(name)) return name;
    std::string stem;
    long long version = 0;
    if (!splitVersion(name, stem, version)) stem = name + " " + std::string(kVersionMarker);
    std::string candidate = name;
    while (taken.count(candidate)) {
        const std::string number = std::to_string(++version);
        candidate = stem.substr(0, kLibraryNameLength - std::min(number.size(), kLibraryNameLength)) + number;
    }
    return candidate;
}

std::string textOf(const std::vector<std::string>& lines) { return joinLinesCrLf(lines); }

}  // namespace

void setLibraryWriteHookForTesting(std::function<void(LibraryWriteStage)> hook) { writeHook() = std::move(hook); }

LibraryFileKind FileKind(const std::string& path) {
    const std::optional<int64_t> size = fileSize(path);
    if (!size || *size <= 0) return LibraryFileKind::Missing;
    if (*size > kMaxLibraryFileSize) return LibraryFileKind::TooLarge;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return LibraryFileKind::Missing;
    std::string head(kFileKindHeadBytes, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);

    size_t first = 0;
    while (first < head.size() && first < kLeadingBlankLimit && static_cast<uint8_t>(head[first]) < 33) ++first;
    const std::string_view rest = std::string_view(head).substr(first);
    // A record named ">..." or "ID  ..." must not turn its library into a FastA or Swiss-Prot file the library
    // reader is never asked to open; their own first lines never end with the "$" of a name line.
    const std::string_view firstLine = rest.substr(0, rest.find_first_of("\r\n"));
    const bool nameLine = !firstLine.empty() && firstLine.back() == '$';
    if (!nameLine && rest.substr(0, kSwissProtStart.size()) == kSwissProtStart) return LibraryFileKind::SwissProtText;
    if (!nameLine && !rest.empty() && rest.front() == '>') return LibraryFileKind::FastaText;

    // Most files show two records in their head; a long first record needs the rest of the file to tell a
    // single record from several, or the records after it could never be chosen.
    const bool whole = static_cast<int64_t>(head.size()) >= *size;
    if (std::optional<LibraryFileKind> kind = libraryKind(head, whole)) return *kind;
    std::optional<std::string> content = readWholeFile(path);
    if (!content) return LibraryFileKind::Missing;
    return *libraryKind(*content, true);
}

bool BackupFile(const std::string& path) {
    const std::optional<int64_t> size = fileSize(path);
    if (!size) {
        showError("File\r" + path + "\rdoes not exist\rNo backup performed");
        return false;
    }
    if (*size > kMaxLibraryFileSize) {
        showError("Unable to create back-up file\rFile is too large");
        return false;
    }
    if (WriteResult result = backupFile(path); !result) {
        showError("Unable to create back-up file\r" + result.error);
        return false;
    }
    return true;
}

std::optional<LibraryText> LoadLibraryText(const std::string& path) {
    std::optional<std::string> content = readWholeFile(path);
    if (!content) return std::nullopt;
    LibraryText text;
    text.size = static_cast<int64_t>(content->size());
    text.endsWithLineEnd = content->empty() || content->back() == '\n' || content->back() == '\r';
    text.lines = SplitLines(*content);
    text.starts = FindRecordStarts(text.lines);
    return text;
}

bool SaveLibraryText(const std::string& path, std::string_view content, std::string_view failureText) {
    if (static_cast<int64_t>(content.size()) > kMaxLibraryFileSize) {
        tellTooLarge(path);
        return false;
    }
    atStage(LibraryWriteStage::BeforeBackup);
    // Without its backup a save is not made: the backup is the user's way back from a save they regret.
    if (fileSize(path) && !BackupFile(path)) return false;
    atStage(LibraryWriteStage::AfterBackup);
    if (WriteResult result = writeFileAtomically(path, content); !result) {
        showError(std::string(failureText) + "\r" + result.error);
        return false;
    }
    return true;
}

LibrarySaveResult AppendRecord(const std::string& path, const SequenceRecord& record, const tAnnotList& annotations,
                               const MassTable& table, bool withHighlights) {
    LibrarySaveResult result;
    std::string content;
    std::vector<std::string> lines;
    std::vector<size_t> starts;
    if (std::optional<int64_t> size = fileSize(path)) {
        if (*size > kMaxLibraryFileSize) {
            tellTooLarge(path);
            return result;
        }
        std::optional<std::string> old = readWholeFile(path);
        if (!old) {
            showError("Sequence not saved\rCannot read " + path);
            return result;
        }
        content = std::move(*old);
        lines = SplitLines(content);
        starts = FindRecordStarts(lines);
    }
    std::set<std::string> taken;
    for (size_t start : starts) taken.insert(NameFromNameLine(lines[start]));

    auto stored = std::make_unique<SequenceRecord>(record);
    stored->name = uniqueName(record.name.substr(0, kLibraryNameLength), taken);
    if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += kLineEnd;
    bool closed = true;
    if (!starts.empty()) RecordEnd(lines, starts.back(), &closed);
    // An older record without its "*" would otherwise take the new one's lines as its own on older readers.
    if (!closed) {
        content += '*';
        content += kLineEnd;
    }
    content += textOf(WriteRecordLines(*stored, annotations, withHighlights, table));
    if (static_cast<int64_t>(content.size()) > kMaxLibraryFileSize) {
        tellTooLarge(path);
        return result;
    }
    if (!SaveLibraryText(path, content, "Sequence not saved")) return result;
    result.ok = true;
    result.name = stored->name;
    result.recordNumber = static_cast<int>(starts.size()) + 1;
    result.fileSize = static_cast<int64_t>(content.size());
    return result;
}

LibrarySaveResult OverwriteWithRecord(const std::string& path, const SequenceRecord& record,
                                      const tAnnotList& annotations, const MassTable& table, bool withHighlights) {
    LibrarySaveResult result;
    const std::string content = textOf(WriteRecordLines(record, annotations, withHighlights, table));
    if (!SaveLibraryText(path, content, "Sequence not saved")) return result;
    result.ok = true;
    result.name = record.name.substr(0, kLibraryNameLength);
    result.recordNumber = 1;
    result.fileSize = static_cast<int64_t>(content.size());
    return result;
}

int64_t ReplaceRecord(const SequenceOrigin& origin, const SequenceRecord& record, const tAnnotList& annotations,
                      bool withHighlights, const MassTable& table) {
    const std::string& path = origin.text;
    const LibraryFileKind kind = FileKind(path);
    if (kind == LibraryFileKind::Missing || kind == LibraryFileKind::TooLarge || kind == LibraryFileKind::Binary)
        return -1;
    std::optional<LibraryText> text = LoadLibraryText(path);
    if (!text) return -1;
    const int number = origin.recordNumber;
    // The guard comes before the backup: a refused save must not replace the backup of an earlier one.
    if (number < 1 || static_cast<size_t>(number) > text->starts.size() || text->size != origin.fileSize) return -1;

    const size_t begin = text->starts[number - 1];
    const size_t end = static_cast<size_t>(number) < text->starts.size() ? text->starts[number] : text->lines.size();
    std::vector<std::string> lines(text->lines.begin(), text->lines.begin() + static_cast<std::ptrdiff_t>(begin));
    for (std::string& line : WriteRecordLines(record, annotations, withHighlights, table)) lines.push_back(std::move(line));
    lines.insert(lines.end(), text->lines.begin() + static_cast<std::ptrdiff_t>(end), text->lines.end());
    const std::string content = textOf(lines);
    if (!SaveLibraryText(path, content, "Sequence not saved")) return -1;
    messages().showTransient("Sequence saved", kSavedNoticeTicks);
    return static_cast<int64_t>(content.size());
}

bool DeleteRecord(const std::string& path, int recordNumber, int64_t expectedSize) {
    std::optional<LibraryText> text = LoadLibraryText(path);
    if (!text) {
        showError("Sequence not deleted\rCannot read " + path);
        return false;
    }
    if (recordNumber < 1 || static_cast<size_t>(recordNumber) > text->starts.size() ||
        (expectedSize >= 0 && text->size != expectedSize)) {
        showError("Sequence not deleted\rThe file " + path + " was changed meanwhile");
        return false;
    }
    const size_t begin = text->starts[recordNumber - 1];
    const size_t end = static_cast<size_t>(recordNumber) < text->starts.size() ? text->starts[recordNumber]
                                                                                : text->lines.size();
    text->lines.erase(text->lines.begin() + static_cast<std::ptrdiff_t>(begin),
                      text->lines.begin() + static_cast<std::ptrdiff_t>(end));
    return SaveLibraryText(path, textOf(text->lines), "Sequence not deleted");
}

std::vector<std::string> ExportLines(const SequenceRecord& record, ExportLayout layout) {
    // Control characters would break the name line of either layout.
    const std::string name = FastaHeaderText(std::string_view(record.name).substr(0, kLibraryNameLength));
    std::vector<std::string> lines;
    lines.push_back(layout == ExportLayout::FastA ? std::string(kFastaExportPrefix) + name : name + "$");
    for (std::string& line : ResidueLines(record)) lines.push_back(std::move(line));
    return lines;
}

bool ExportRecord(const std::string& path, const SequenceRecord& record, ExportLayout layout, bool append) {
    std::string content;
    if (append && fileSize(path)) {
        std::optional<std::string> old = readWholeFile(path);
        if (!old) {
            showError("Sequence not exported\rCannot read " + path);
            return false;
        }
        content = std::move(*old);
        if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += kLineEnd;
    }
    content += textOf(ExportLines(record, layout));
    return SaveLibraryText(path, content, "Sequence not exported");
}

}  // namespace korva
