#pragma once
// Reversed-phase HPLC retention of peptides: a gradient-elution model with one coefficient per residue and
// eight constants, the prediction in minutes, and the ".lcp" parameter files that keep a model.
//
// Invariant of a model read from a file or accepted by the dialog: every value is finite.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/sequence_record.h"

namespace korva {

constexpr int kRetentionResidues = 21;   // index 0 any other letter, 1..20 "DNTSEQPGAVCMILYFKHWR"
constexpr int kRetentionConstants = 8;
// Peptides longer than this get no prediction: the model was fitted on short peptides.
constexpr int kMaxRetentionResidues = 400;

// The eight constants, in the order of the dialog's fields and of the parameter file.
enum RetentionConstant : int {
    kRetentionT0 = 0,   // unretained sample time, min
    kRetentionDT,       // gradient delay time, min
    kRetentionB,        // gradient, change per min
    kRetentionP,        // mass correction factor
    kRetentionQ,        // mass correction constant
    kRetentionE,        // ln K'(0) constants E, F, G
    kRetentionF,
    kRetentionG,
};

struct RetentionModel {
    std::array<double, kRetentionResidues> coefficient{};
    std::array<double, kRetentionConstants> constant{};
    bool operator==(const RetentionModel&) const = default;
};

// The model of a fresh start.
RetentionModel DefaultRetentionModel();
// The default of constant field 0..7.
double DefaultRetentionConstant(int field);
// "Xxx", "Asp", ... "Arg": the name of coefficient 0..20 as the grid and the file show it.
std::string_view RetentionResidueName(int index);
// "T0 - unretained sample (min)" and the other field labels, 0..7.
std::string_view RetentionConstantLabel(int field);

// The program's one model: the defaults until the parameter dialog replaces it. It is not kept in the
// settings file.
RetentionModel& globalRetentionModel();

// Retention in minutes of a peptide made of `letters` with mass `mass` (Da). Only upper-case letters A..Z
// count (a letter outside the twenty with coefficient 0); "-", lower case and other bytes add nothing.
// No prediction (nullopt) for more than 400 letters, a mass of 0 or below, or where the model has no finite
// value (very small peptides, where the mass term is not positive, and large ones past the gradient's end).
std::optional<double> PredictRetention(const RetentionModel& model, std::string_view letters, double mass);
// The same for a peptide text when it is not empty, otherwise residues first..last of the record (clamped to
// 1..length).
std::optional<double> PredictRetention(const RetentionModel& model, const SequenceRecord& record, int first,
                                       int last, std::string_view peptide, double mass);

// --- Parameter files (".lcp") --------------------------------------------------------------------------------
constexpr std::string_view kRetentionFileHeader = "KORVA HPLC param file 6.1";
constexpr std::string_view kRetentionFileExtension = "lcp";

// Reads parameter-file content: nullopt when the first line is not the header. Of the next 21 lines each gives
// a coefficient as its second blank-separated word (0 when that is no number); the next 8 lines give the
// constants, a line that is no number (or missing) giving that field's default.
std::optional<RetentionModel> ParseRetentionFile(std::string_view text);
// The file content, CR LF lines: the header, "Asp 0.10" per residue, one constant per line. Each number reads
// back as the same double: two decimals where they say it exactly, else the shortest exact text.
std::string RetentionFileText(const RetentionModel& model);
// Reads a parameter file; shows "File not in correct format!" (error) for another first line, and a read error
// when the file cannot be read; nullopt then.
std::optional<RetentionModel> LoadRetentionFile(const std::string& path);
// Writes a parameter file atomically; a failed write is told to the user and leaves the old file whole.
bool SaveRetentionFile(const RetentionModel& model, const std::string& path);

// The text a number of the model is shown and written as: "1.30", "-0.45", "0.0167".
std::string RetentionNumberText(double value);

}  // namespace korva
