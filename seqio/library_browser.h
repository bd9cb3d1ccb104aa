#pragma once
// What the library browser ("Sequences in database") shows and does, without the window: the records of a
// library file listed in file order or by name, the status texts, the preview of a record, opening the chosen
// records and deleting one.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "seqio/library_file.h"

namespace korva {

constexpr int kLibraryPreviewResidues = 127;
// Separates an item's shown text from its record number: the number identifies the record whatever the order.
constexpr char kItemNumberMark = '\xA4';

struct LibraryBrowserItem {
    int number = 0;            // 1-based record number in the file
    std::string name;
    int length = 0;
    double averageMass = 0;
    std::string preview;       // the first 127 residues
    std::string text;          // "[" length "] " name, two tabs, the mark and the number
};

struct OpenedRecord {
    std::unique_ptr<SequenceRecord> record;
    tAnnotList annotations;
    SequenceOrigin origin;     // the file, the record's number and the file's size when it was read
};

class LibraryBrowser {
public:
    // Reads the file and every record's name, length and average mass (from `table`). False, after telling the
    // user, when the file cannot be read.
    bool load(const std::string& path, const MassTable& table);

    const std::string& path() const { return path_; }
    int64_t fileSize() const { return text_.size; }
    int count() const { return static_cast<int>(items_.size()); }
    // The records in file order.
    const std::vector<LibraryBrowserItem>& items() const { return items_; }
    // Record numbers in the order the list shows them: file order, or by name (ASCII case ignored, equal names
    // in file order).
    std::vector<int> order(bool sortedByName) const;
    const LibraryBrowserItem* item(int number) const;

    // "Sequences in database - FILE".
    std::string caption(std::string_view title = "Sequences in database") const;
    std::string sizeText() const;          // "File: %d bytes"
    int sizePercent() const;               // the file's share of the size limit, 0..100
    std::string percentText() const;       // n " %"
    std::string massText(int number) const;   // "Mass %9f Da" of the record's average mass

    // The record number an item's text carries after its mark; 0 when there is none or it is outside 1..count.
    int numberOfItem(std::string_view itemText) const;

    // Reads the chosen records (by number) from the loaded text. A number outside 1..count shows "Error
    // selecting file" and is skipped.
    std::vector<OpenedRecord> open(const std::vector<int>& numbers, const MassTable& table) const;

    // Asks "Delete sequence: " + the record's name line (OK/Cancel); on OK removes the record from the file
    // (backed up first; refused when the file changed since it was loaded) and reloads. True when removed.
    bool deleteRecord(int number, const MassTable& table);

private:
    std::string path_;
    LibraryText text_;
    std::vector<LibraryBrowserItem> items_;
};

// Once records were deleted from a library: a file that shrank below kEmptyLibraryBytes holds no record any more
// (a record's lines alone are longer) and is removed, saying "File\r" + path + "\rhas been successfully deleted".
// True when it was removed.
constexpr int64_t kEmptyLibraryBytes = 10;
bool RemoveEmptiedLibrary(const std::string& path);

}  // namespace korva
