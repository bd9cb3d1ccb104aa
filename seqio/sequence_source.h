#pragma once
// Every entry of a sequence file, whatever its format: a korva library, FastA (also gzip-compressed),
// Swiss-Prot/EMBL or GenBank/GenPept text, told apart by the content, never by the file name. What the command
// line reads sequences through.
//
// FastA and the flat-file formats are streamed entry by entry, so files of any size are read in the memory of
// one entry; a library is read whole (its size is bounded by the library reader).
#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

enum class SequenceFileFormat { Unknown, Library, Fasta, SwissProt, GenBank };

// "library", "FastA", "Swiss-Prot/EMBL", "GenBank", "unknown".
std::string_view SequenceFileFormatName(SequenceFileFormat format);

// The format the first bytes of a file show: the first line that is not blank beginning ">" (FastA), "ID   "
// (Swiss-Prot/EMBL) or "LOCUS " (GenBank); a name line with its "$" early in the text (library); else the first
// of those tags within the first lines (files that open with a release header).
SequenceFileFormat DetectSequenceFormat(std::string_view head);

struct SequenceEntry {
    SequenceEntry() : record(std::make_unique<SequenceRecord>()) {}

    std::string name;          // the short name a table shows: FastA header up to its first blank, the ID or
                               // LOCUS name of a flat-file entry, a library record's name
    std::string residues;      // residue letters (lower case raised; "-" chain breaks kept), at most the source's
                               // residue limit
    uint64_t length = 0;       // residues of the entry, those beyond the limit included
    uint64_t number = 0;       // 1-based number of the entry in the file
    bool cut = false;          // residues were dropped (beyond the limit, or beyond a library record)
    SequenceFileFormat format = SequenceFileFormat::Unknown;
    // The entry as a sequence window would hold it: full name, accession as id, the first 10,000 residues, the
    // modified residues and disulfide bonds of a Swiss-Prot/EMBL feature table (or a library record's own),
    // chains assigned.
    std::unique_ptr<SequenceRecord> record;
    tAnnotList annotations;    // the lines of a flat-file entry, a library record's annotation
    // What is wrong with the entry though it was read (a flat-file entry without its "//" line, an SQ line whose
    // length is not what was read): its residues may not be the whole sequence.
    std::vector<std::string> warnings;

    bool truncated() const { return cut || length > residues.size(); }
};

class SequenceSource {
public:
    SequenceSource();
    ~SequenceSource();
    SequenceSource(const SequenceSource&) = delete;
    SequenceSource& operator=(const SequenceSource&) = delete;

    // Opens a file and detects its format; false (see error()) when it cannot be read or holds no sequence
    // format korva knows.
    bool open(const std::string& path);
    // The same over a stream the caller keeps alive (standard input).
    bool openStream(std::istream& in, std::string_view name = "standard input");
    // The same over bytes the caller keeps alive.
    bool openBuffer(std::string_view bytes, std::string_view name = "text");

    // Keeps at most `limit` residues of each entry in SequenceEntry::residues (default 10,000).
    void setResidueLimit(size_t limit) { residueLimit_ = limit; }
    // The table whose elements weigh feature modifications and whose codes above 127 count as residues;
    // the global mass table when none is set (looked up at each entry, so it may be loaded after open()).
    void setMassTable(const MassTable* table) { table_ = table; }
    // Whether the modified residues and disulfides of a feature table go into the record (default on).
    void setImportFeatures(bool on) { importFeatures_ = on; }
    // Whether FastA entries fill SequenceEntry::record (default on); callers that weigh residues alone save the
    // copy for every entry of a large database.
    void setFastaRecords(bool on) { fastaRecords_ = on; }

    SequenceFileFormat format() const { return format_; }
    // The next entry; false at the end or on an error (failed()).
    bool next(SequenceEntry& entry);
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    struct Input;
    bool start(std::string_view name);
    bool nextFasta(SequenceEntry& entry);
    bool nextFlatFile(SequenceEntry& entry);
    bool nextLibrary(SequenceEntry& entry);
    void fail(std::string message);
    const MassTable& table() const;
    void finishRecord(SequenceEntry& entry);

    std::unique_ptr<Input> input_;
    std::unique_ptr<std::istringstream> ownedText_;   // the bytes openBuffer was given
    std::unique_ptr<std::istream> ownedStream_;       // a FIFO or device open() reads as a stream
    SequenceFileFormat format_ = SequenceFileFormat::Unknown;
    std::string name_;
    size_t residueLimit_ = kMaxResidues;
    const MassTable* table_ = nullptr;
    bool importFeatures_ = true;
    bool fastaRecords_ = true;
    bool failed_ = false;
    std::string error_;
    uint64_t count_ = 0;
};

}  // namespace korva
