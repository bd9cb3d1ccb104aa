#include "digest/ui/peptide_table_model.h"

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "core/residue_labels.h"
#include "core/settings.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

constexpr int kModifiedColour = 4, kUnderlinedColour = 5, kHighlightedColour = 6;
const QColor kSuperscriptColour(0, 0, 255);

QString trimmedText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

}  // namespace

QColor SequenceColour(int n) {
    // Settings keep colours as 0x00BBGGRR.
    const uint32_t value = globalSettings().colours[static_cast<size_t>(std::clamp(n, 1, kColourSlots) - 1)];
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

PeptideTableModel::PeptideTableModel(const SequenceRecord& record, const PeptideList& peptides, const MassTable& table,
                                     QObject* parent)
    : QAbstractTableModel(parent), record_(record), peptides_(peptides), table_(table) {
    const Settings& settings = globalSettings();
    display_.decimals = PeptideMassDecimals(settings.peptide.options);
    display_.massType = (settings.peptide.options & (1 << 14)) ? kMonoMass : kAverageMass;
    display_.proton = table_.elements.protonMass;
    display_.addMass = settings.peptide.addMass;
    display_.wideNumbers = record_.length > 1000 || record_.chainCount > 1;
    display_.residueLabel = [this](int position, int width) { return ResidueLabel(record_, position, width); };
    threeLetter_ = (settings.peptide.options & (1 << 8)) != 0;
    setColumns(ParsePeptideColumns(settings.peptide.columns));
    reset();
}

void PeptideTableModel::setColumns(const std::array<int, kPeptideColumnSlots>& codes) {
    beginResetModel();
    columns_.clear();
    for (int code : codes)
        if (code) columns_.push_back(code);
    endResetModel();
}

std::array<int, kPeptideColumnSlots> PeptideTableModel::columnCodes() const {
    std::array<int, kPeptideColumnSlots> codes{};
    std::copy_n(columns_.begin(), std::min(columns_.size(), codes.size()), codes.begin());
    return codes;
}

void PeptideTableModel::setLowMass(std::optional<double> cutoff) {
    lowMass_ = cutoff;
    reset();
}

void PeptideTableModel::setThreeLetter(bool on) {
    threeLetter_ = on;
    reset();
}

void PeptideTableModel::setYIonTitle(bool on) {
    yIons_ = on;
    reset();
}

void PeptideTableModel::setTrailingLines(std::vector<std::string> lines) {
    beginResetModel();
    trailing_ = std::move(lines);
    endResetModel();
}

void PeptideTableModel::reset() {
    beginResetModel();
    shown_.clear();
    for (size_t i = 0; i < peptides_.peptides.size(); ++i)
        if (!lowMass_ || !HiddenByLowMass(peptides_.peptides[i], *lowMass_)) shown_.push_back(i);
    endResetModel();
}

std::vector<PeptideRecord> PeptideTableModel::shownPeptides() const {
    std::vector<PeptideRecord> shown;
    shown.reserve(shown_.size());
    for (size_t i : shown_) shown.push_back(peptides_.peptides[i]);
    return shown;
}

std::string PeptideTableModel::sequenceText(const PeptideRecord& p, bool threeLetter) const {
    const int first = std::max(p.start, 1);
    const int last = std::min(p.end, record_.length);
    if (first > last) return {};
    if (!threeLetter) return std::string(record_.sequence().substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
    std::string text;
    for (int r = first; r <= last; ++r) text += ResidueText(table_, record_, r, r, kThreeLetterText);
    if (!text.empty()) text.pop_back();   // no dash after the last residue
    return text;
}

int PeptideTableModel::codeOf(int section) const {
    if (section <= 0) return 0;
    if (section <= static_cast<int>(columns_.size())) return columns_[static_cast<size_t>(section - 1)];
    return kSequenceSection;
}

int PeptideTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return peptideRows() + (trailing_.empty() ? 0 : 1 + static_cast<int>(trailing_.size()));
}

int PeptideTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size()) + 2;
}

QVariant PeptideTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (!isPeptideRow(index.row())) {
        // The linked-peptide lines span the row from its first section.
        const int line = index.row() - peptideRows() - 1;
        if (role == Qt::DisplayRole && index.column() == 0 && line >= 0)
            return qt::fromCp1252(trailing_[static_cast<size_t>(line)]);
        return {};
    }
    const PeptideRecord& p = peptideAt(index.row());
    const int code = codeOf(index.column());
    switch (role) {
        case Qt::TextAlignmentRole:
            return code == kSequenceSection ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case MissedRole: return p.missedCleavages;
        case RangeRole: return QPoint(p.start, p.end);
        case Qt::DisplayRole:
            if (code == 0) return QString::number(p.number);
            if (code == kSequenceSection) return yIons_ ? QString() : qt::fromCp1252(sequenceText(p));
            return trimmedText(PeptideColumnValue(code, p, display_));
        default: return {};
    }
}

QVariant PeptideTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const int code = codeOf(section);
    if (role == Qt::ForegroundRole)
        return currentSort_ >= 0 && SortOrderOf(code) == currentSort_ ? QVariant(QColor(Qt::red)) : QVariant();
    if (role != Qt::DisplayRole) return {};
    if (code == 0) return QStringLiteral("Num");
    if (code == kSequenceSection) return yIons_ ? QStringLiteral("Y'' ions") : QStringLiteral("Sequence");
    return trimmedText(PeptideColumnTitle(code, display_));
}

PeptideRowDelegate::PeptideRowDelegate(const PeptideTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void PeptideRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int code = model_.codeOf(index.column());
    const bool peptide = model_.isPeptideRow(index.row());
    if (!peptide || (code != 0 && code != kSequenceSection)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QString text = plain.text;
    plain.text.clear();
    // Background and selection only: the text is drawn here, piece by piece.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, option.widget);

    painter->save();
    const QRect box = option.rect.adjusted(3, 0, -3, 0);
    const QFontMetrics fm(option.font);
    const int baseline = box.top() + (box.height() + fm.ascent() - fm.descent()) / 2;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor textColour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (code == 0) {
        const int missed = index.data(PeptideTableModel::MissedRole).toInt();
        QFont small = option.font;
        small.setBold(true);
        small.setPointSizeF(std::max(option.font.pointSizeF() * 0.7, 5.0));
        const QString superscript = missed > 0 ? QString::number(missed) : QString();
        const int superWidth = QFontMetrics(small).horizontalAdvance(superscript);
        const int numberRight = box.right() - std::max(superWidth, QFontMetrics(small).horizontalAdvance(QStringLiteral("0")));
        painter->setPen(textColour);
        painter->drawText(numberRight - fm.horizontalAdvance(text), baseline, text);
        if (!superscript.isEmpty()) {
            painter->setFont(small);
            painter->setPen(selected ? textColour : kSuperscriptColour);
            painter->drawText(numberRight + 1, baseline - fm.ascent() / 2, superscript);
        }
        painter->restore();
        return;
    }
    const QPoint range = index.data(PeptideTableModel::RangeRole).toPoint();
    const SequenceRecord& record = model_.record();
    const int cellChars = model_.threeLetter() ? 4 : 1;
    int x = box.left();
    int at = 0;
    for (int r = range.x(); r <= range.y() && r <= record.length && at < text.size(); ++r, at += cellChars) {
        const QString cell = text.mid(at, cellChars);
        const int width = fm.horizontalAdvance(cell);
        if (x > box.right()) break;
        const uint8_t attributes = record.attributes[static_cast<size_t>(r - 1)];
        QColor ink = textColour;
        QFont font = option.font;
        for (int colour = 3; colour >= 1; --colour)
            if (attributes & (1u << (colour - 1))) {
                painter->fillRect(QRect(x, box.top(), width, box.height()), SequenceColour(colour));
                ink = SequenceColour(kHighlightedColour);
                break;
            }
        if (attributes & kModifiedBit) ink = SequenceColour(kModifiedColour);
        else if (attributes & kUnderlineBit) {
            ink = SequenceColour(kUnderlinedColour);
            font.setUnderline(true);
        }
        painter->setFont(font);
        painter->setPen(selected && ink == textColour ? textColour : ink);
        painter->drawText(x, baseline, cell);
        x += width;
    }
    painter->restore();
}

QSize PeptideRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (model_.codeOf(index.column()) == 0 && model_.isPeptideRow(index.row())) size.rwidth() += QFontMetrics(option.font).horizontalAdvance(QStringLiteral("00"));
    return size;
}

}  // namespace korva
