#include "seqio/library_browser.h"

#include <algorithm>

#include "core/sequence_mass.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "seqio/library_record.h"

namespace korva {

namespace {

bool lessNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<uint8_t>(asciiLower(a[i])), y = static_cast<uint8_t>(asciiLower(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

bool LibraryBrowser::load(const std::string& path, const MassTable& table) {
    path_ = path;
    items_.clear();
    std::optional<LibraryText> text = LoadLibraryText(path);
    if (!text) {
        text_ = LibraryText{};
        showError("Cannot read " + path);
        return false;
    }
    text_ = std::move(*text);
    auto record = std::make_unique<SequenceRecord>();
    tAnnotList annotations;
    for (size_t k = 0; k < text_.starts.size(); ++k) {
        ReadRecord(text_.lines, text_.starts[k], table, *record, annotations);
        AssignChains(*record, false);
        LibraryBrowserItem item;
        item.number = static_cast<int>(k) + 1;
        item.name = record->name;
        item.length = record->length;
        item.averageMass = ProteinMass(table, *record, kAverageMass);
        item.preview = std::string(record->sequence().substr(0, kLibraryPreviewResidues));
        item.text = std::string("[");
        item.text += std::to_string(item.length);
        item.text += "] ";
        item.text += item.name;
        item.text += "\t\t";
        item.text += kItemNumberMark;
        item.text += std::to_string(item.number);
        items_.push_back(std::move(item));
    }
    return true;
}

std::vector<int> LibraryBrowser::order(bool sortedByName) const {
    std::vector<int> numbers;
    for (const LibraryBrowserItem& item : items_) numbers.push_back(item.number);
    if (sortedByName)
        std::stable_sort(numbers.begin(), numbers.end(),
                         [this](int a, int b) { return lessNoCase(items_[a - 1].name, items_[b - 1].name); });
    return numbers;
}

const LibraryBrowserItem* LibraryBrowser::item(int number) const {
    return number >= 1 && number <= count() ? &items_[number - 1] : nullptr;
}

std::string LibraryBrowser::caption(std::string_view title) const {
    return std::string(title) + " - " + fileNameOf(path_);
}

std::string LibraryBrowser::sizeText() const { return pascalFormat("File: %d bytes", {static_cast<long long>(text_.size)}); }

int LibraryBrowser::sizePercent() const {
    return static_cast<int>(std::clamp<int64_t>(text_.size * 100 / kMaxLibraryFileSize, 0, 100));
}

std::string LibraryBrowser::percentText() const { return std::to_string(sizePercent()) + " %"; }

std::string LibraryBrowser::massText(int number) const {
    const LibraryBrowserItem* shown = item(number);
    return shown ? pascalFormat("Mass %9f Da", {shown->averageMass}) : std::string();
}

int LibraryBrowser::numberOfItem(std::string_view itemText) const {
    const size_t mark = itemText.rfind(kItemNumberMark);
    if (mark == std::string_view::npos) return 0;
    const std::optional<long long> number = parseInteger(itemText.substr(mark + 1));
    if (!number || *number < 1 || *number > count()) return 0;
    return static_cast<int>(*number);
}

std::vector<OpenedRecord> LibraryBrowser::open(const std::vector<int>& numbers, const MassTable& table) const {
    std::vector<OpenedRecord> opened;
    for (int number : numbers) {
        if (!item(number)) {
            showError("Error selecting file");
            continue;
        }
        OpenedRecord result;
        result.record = std::make_unique<SequenceRecord>();
        ReadRecord(text_.lines, text_.starts[number - 1], table, *result.record, result.annotations);
        result.origin.text = path_.substr(0, kOriginTextLength);
        result.origin.recordNumber = number;
        result.origin.fileSize = text_.size;
        opened.push_back(std::move(result));
    }
    return opened;
}

bool LibraryBrowser::deleteRecord(int number, const MassTable& table) {
    if (!item(number)) {
        showError("Error selecting file");
        return false;
    }
    const std::string& nameLine = text_.lines[text_.starts[number - 1]];
    if (messages().show(MessageKind::Confirmation, "Delete sequence: " + nameLine, MessageButtons::OkCancel) !=
        MessageAnswer::Ok)
        return false;
    if (!DeleteRecord(path_, number, text_.size)) return false;
    load(path_, table);
    return true;
}

}  // namespace korva
