/*
 * Holds the HPLC parameter dialog's cells as text and turns them into a model only when accept
 * runs; load and save go through the parameter-file functions. The constructor and load fill every
 * cell from a model. The setters store edits unchecked, and resetConstants rewrites only the eight
 * constant cells. accept parses the coefficients first, then the constants, and stops at the first
 * cell that is not a finite number. save writes only what accept returns, so one bad cell means no
 * write.
 */
#include "digest/retention_parameters.h"

#include <cmath>

#include "platform/message_sink.h"
#include "platform/number_format.h"

namespace korva {

namespace {

// Turns away infinities and NaN as well as unparsable text, so an accepted model keeps the
// all-finite invariant of a model.
std::optional<double> finiteNumber(std::string_view text) {
    const std::optional<double> value = parseDouble(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

RetentionParameterForm::RetentionParameterForm(const RetentionModel& model) {
    for (int index = 0; index < kRetentionResidues; ++index)
        coefficients_[index] = RetentionNumberText(model.coefficient[index]);
    for (int field = 0; field < kRetentionConstants; ++field)
        constants_[field] = RetentionNumberText(model.constant[field]);
}

void RetentionParameterForm::setCoefficientText(int index, std::string text) {
    // An index outside 0..20 is dropped without a word; the cell texts stay as they were.
    if (index >= 0 && index < kRetentionResidues) coefficients_[index] = std::move(text);
}

void RetentionParameterForm::setConstantText(int field, std::string text) {
    if (field >= 0 && field < kRetentionConstants) constants_[field] = std::move(text);
}

void RetentionParameterForm::resetConstants() {
    for (int field = 0; field < kRetentionConstants; ++field)
        constants_[field] = RetentionNumberText(DefaultRetentionConstant(field));
}

bool RetentionParameterForm::load(const std::string& path) {
    // LoadRetentionFile has already told the user why a file failed, so false needs no further
    // message here.
    const std::optional<RetentionModel> model = LoadRetentionFile(path);
    if (!model) return false;
    *this = RetentionParameterForm(*model);
    return true;
}

bool RetentionParameterForm::save(const std::string& path) const {
    // accept() tells the user about a bad cell itself; save then returns false and the file is not
    // touched.
    const std::optional<RetentionModel> model = accept();
    return model && SaveRetentionFile(*model, path);
}

std::optional<RetentionModel> RetentionParameterForm::accept(int* firstInvalid) const {
    RetentionModel model;
    // Every failure goes through here: it records the cell, shows the message and yields the
    // nullopt that accept returns.
    auto refuse = [&](int cell, std::string_view what) -> std::optional<RetentionModel> {
        if (firstInvalid) *firstInvalid = cell;
        showError(std::string(what) + " is not a number.");
        return std::nullopt;
    };
    for (int index = 0; index < kRetentionResidues; ++index) {
        const std::optional<double> value = finiteNumber(coefficients_[index]);
        if (!value) return refuse(index, "The value of " + std::string(RetentionResidueName(index)));
        model.coefficient[index] = *value;
    }
    for (int field = 0; field < kRetentionConstants; ++field) {
        const std::optional<double> value = finiteNumber(constants_[field]);
        // Constant cells are numbered after the 21 coefficients; for example, field 2 is reported
        // as cell 23.
        if (!value) return refuse(RetentionConstantCell(field), "\"" + std::string(RetentionConstantLabel(field)) + "\"");
        model.constant[field] = *value;
    }
    return model;
}

}  // namespace korva
