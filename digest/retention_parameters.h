#pragma once
// What the HPLC parameter dialog edits and does, without a window: the texts of its 21 coefficient cells and
// eight constant fields, and its buttons. The dialog binds its controls to this and calls its actions.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "digest/retention_model.h"

namespace korva {

class RetentionParameterForm {
public:
    // Shows `model`: every coefficient and constant as RetentionNumberText.
    explicit RetentionParameterForm(const RetentionModel& model);

    const std::string& coefficientText(int index) const { return coefficients_[index]; }
    const std::string& constantText(int field) const { return constants_[field]; }
    void setCoefficientText(int index, std::string text);
    void setConstantText(int field, std::string text);

    // "&Reset": the eight constants take their defaults; the coefficients stay as they are.
    void resetConstants();
    // "&Load": shows the file's values. A file of another kind, or one that cannot be read, is told to the user
    // and changes nothing; false then.
    bool load(const std::string& path);
    // "&Save": writes what is shown. False, with the reason told, when a cell is no number or the write fails.
    bool save(const std::string& path) const;
    // "&OK": the model that is shown, or nullopt (with the reason told) when a cell or field is no number.
    // `firstInvalid` then says which: 0..20 a coefficient, 21..28 a constant field.
    std::optional<RetentionModel> accept(int* firstInvalid = nullptr) const;

private:
    std::array<std::string, kRetentionResidues> coefficients_;
    std::array<std::string, kRetentionConstants> constants_;
};

// The cell number accept() reports for constant field 0..7.
constexpr int RetentionConstantCell(int field) { return kRetentionResidues + field; }

}  // namespace korva
