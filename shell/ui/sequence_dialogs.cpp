#include "shell/ui/sequence_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/mass_table.h"
#include "core/residue_labels.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "shell/highlight_profile.h"

namespace korva {

namespace {

constexpr int kReportPoints[3] = {8, 10, 12};

QColor fromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QCheckBox* addCheck(QWidget* parent, QGridLayout* grid, const char* caption, int row, int column) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    grid->addWidget(box, row, column);
    return box;
}

QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

const QString kProfileFilter = QStringLiteral("Highlight profiles (*.hlp)");

}  // namespace

HighlightDialog::HighlightDialog(const State& state, const MassTable& table, const std::array<uint32_t, 16>& colours,
                                 std::string systemFolder, QWidget* parent)
    : QDialog(parent), table_(table), folder_(std::move(systemFolder)) {
    setWindowTitle(QStringLiteral("Highlight residues (motifs)"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int c = 0; c < kHighlightColours; ++c) {
        for (int p = 0; p < kPatternsPerColour; ++p) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("pattern%1_%2").arg(c + 1).arg(p + 1));
            edit->setMaxLength(static_cast<int>(kMaxPatternLength));
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, fromBgr(colours[static_cast<size_t>(c)]));
            palette.setColor(QPalette::Text, Qt::black);
            edit->setPalette(palette);
            // A cell holds residue codes and "?" only; lower case is taken for the residue it names.
            connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
                std::string typed = qt::toCp1252(text);
                for (char& ch : typed)
                    if (!table_.isResidueCode(ch) && table_.isResidueCode(static_cast<char>(std::toupper(ch))))
                        ch = static_cast<char>(std::toupper(ch));
                const QString kept = qt::fromCp1252(FilterHighlightPattern(table_, typed));
                if (kept != text) {
                    const int cursor = edit->cursorPosition();
                    edit->setText(kept);
                    edit->setCursorPosition(std::min(cursor, static_cast<int>(kept.size())));
                }
            });
            grid->addWidget(edit, c, p);
            cells_[static_cast<size_t>(c)][static_cast<size_t>(p)] = edit;
        }
    }
    layout->addLayout(grid);

    auto* options = new QGridLayout;
    invert_ = addCheck(this, options, "&Invert sequence", 0, 0);
    isobaricLI_ = addCheck(this, options, "L = I (isobaric)", 1, 0);
    isobaricQK_ = addCheck(this, options, "Q = K (isobaric)", 2, 0);
    isobaricFM_ = addCheck(this, options, "F = Mox (isobaric)", 3, 0);
    global_ = addCheck(this, options, "Highlight &Global", 0, 1);
    keep_ = addCheck(this, options, "&Keep Highlight", 1, 1);
    layout->addLayout(options);

    auto* buttons = new QHBoxLayout;
    auto* save = button(QStringLiteral("&Save..."), this);
    auto* load = button(QStringLiteral("&Load..."), this);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    connect(save, &QPushButton::clicked, this, [this] { saveProfile(); });
    connect(load, &QPushButton::clicked, this, [this] { loadProfile(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(save);
    buttons->addWidget(load);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    const HighlightOptions chosen = HighlightOptions::fromBits(state.optionBits);
    invert_->setChecked(chosen.invert);
    isobaricLI_->setChecked(chosen.isobaricLI);
    isobaricQK_->setChecked(chosen.isobaricQK);
    isobaricFM_->setChecked(chosen.isobaricFM);
    global_->setChecked(state.global);
    keep_->setChecked(state.keep);
    setPatterns(state.keep ? state.patterns : PatternTable{});
}

void HighlightDialog::setPatterns(const PatternTable& patterns) {
    for (int c = 0; c < kHighlightColours; ++c)
        for (int p = 0; p < kPatternsPerColour; ++p)
            cells_[static_cast<size_t>(c)][static_cast<size_t>(p)]->setText(
                qt::fromCp1252(FilterHighlightPattern(table_, patterns[static_cast<size_t>(c)][static_cast<size_t>(p)])));
}

HighlightDialog::State HighlightDialog::state() const {
    State state;
    for (int c = 0; c < kHighlightColours; ++c)
        for (int p = 0; p < kPatternsPerColour; ++p)
            state.patterns[static_cast<size_t>(c)][static_cast<size_t>(p)] = FilterHighlightPattern(
                table_, qt::toCp1252(cells_[static_cast<size_t>(c)][static_cast<size_t>(p)]->text()));
    state.optionBits = HighlightOptions{invert_->isChecked(), isobaricLI_->isChecked(), isobaricQK_->isChecked(),
                                        isobaricFM_->isChecked()}
                           .bits();
    state.global = global_->isChecked();
    state.keep = keep_->isChecked();
    return state;
}

bool HighlightDialog::saveProfile() {
    const auto answer = qt::askUser(this, {.kind = qt::DialogRequest::Kind::SaveFile,
                                           .title = QStringLiteral("Save highlight profile"),
                                           .filters = {kProfileFilter},
                                           .folder = qt::fromCp1252(folder_)});
    if (!answer || answer->path.isEmpty()) return false;
    std::string path = qt::toCp1252(answer->path);
    if (!fileNameHasExtension(path)) path += ".hlp";
    const WriteResult written = WriteHighlightProfile(path, state().patterns);
    if (!written) showError(written.error);
    return written.ok;
}

bool HighlightDialog::loadProfile() {
    const auto answer = qt::askUser(this, {.kind = qt::DialogRequest::Kind::OpenFile,
                                           .title = QStringLiteral("Load highlight profile"),
                                           .filters = {kProfileFilter, QStringLiteral("All files (*)")},
                                           .folder = qt::fromCp1252(folder_)});
    if (!answer || answer->path.isEmpty()) return false;
    std::string error;
    const auto patterns = ReadHighlightProfile(table_, qt::toCp1252(answer->path), error);
    if (!patterns) {
        showError(error);
        return false;
    }
    setPatterns(*patterns);
    return true;
}

TFragWinDlg::TFragWinDlg(const SequenceRecord& record, Purpose purpose, int first, int last, QWidget* parent)
    : QDialog(parent), record_(record) {
    setWindowTitle(purpose == Purpose::Fragment ? QStringLiteral("Create fragment")
                                                : QStringLiteral("Select underline range"));
    const FragmentRangeLimits limits = FragmentLimits(record);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    first_ = new QSpinBox(this);
    first_->setObjectName(QStringLiteral("first"));
    last_ = new QSpinBox(this);
    last_->setObjectName(QStringLiteral("last"));
    for (QSpinBox* box : {first_, last_}) box->setRange(limits.lowest, limits.highest);
    auto shown = [&](int position) {
        return record.length < 1 ? limits.lowest : DisplayNumber(record, std::clamp(position, 1, record.length));
    };
    first_->setValue(shown(first));
    last_->setValue(shown(last));
    auto* firstLabel = new QLabel(QStringLiteral("&First residue:"), this);
    firstLabel->setBuddy(first_);
    auto* lastLabel = new QLabel(QStringLiteral("&Last residue:"), this);
    lastLabel->setBuddy(last_);
    form->addWidget(firstLabel, 0, 0);
    form->addWidget(first_, 0, 1);
    form->addWidget(lastLabel, 1, 0);
    form->addWidget(last_, 1, 1);
    layout->addLayout(form);
    retain_ = new QCheckBox(QStringLiteral("&Retain offset number"), this);
    retain_->setVisible(purpose == Purpose::Fragment);
    layout->addWidget(retain_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

FragmentRange TFragWinDlg::range() const {
    return FragmentRangeFromNumbers(record_, first_->value(), last_->value(), retain_->isChecked());
}

PrintSequenceDialog::PrintSequenceDialog(const ReportOptions& preset, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print sequence"));
    auto* layout = new QVBoxLayout(this);
    auto* checks = new QGridLayout;
    omitHeader_ = addCheck(this, checks, "Omit hea&der", 0, 0);
    extended_ = addCheck(this, checks, "&Extended info", 1, 0);
    mark10_ = addCheck(this, checks, "&Mark 10", 2, 0);
    double_ = addCheck(this, checks, "&2x line spacing", 0, 1);
    omitModified_ = addCheck(this, checks, "Omit mo&dified info", 1, 1);
    colour_ = addCheck(this, checks, "&Print in color", 2, 1);
    layout->addLayout(checks);

    auto* groups = new QHBoxLayout;
    auto* font = new QGroupBox(QStringLiteral("Sequence font"), this);
    auto* fontLayout = new QVBoxLayout(font);
    const char* sizeNames[3] = {"Small (8 point)", "Normal (10 point)", "Large (12 point)"};
    for (size_t k = 0; k < 3; ++k) {
        sizes_[k] = new QRadioButton(QString::fromLatin1(sizeNames[k]), font);
        fontLayout->addWidget(sizes_[k]);
        sizes_[k]->setChecked(kReportPoints[k] == preset.fontPoints);
    }
    if (!sizes_[0]->isChecked() && !sizes_[2]->isChecked()) sizes_[1]->setChecked(true);
    auto* code = new QGroupBox(QStringLiteral("Residues"), this);
    auto* codeLayout = new QVBoxLayout(code);
    auto* oneLetter = new QRadioButton(QStringLiteral("&One-letter code"), code);
    threeLetter_ = new QRadioButton(QStringLiteral("&Three-letter code"), code);
    codeLayout->addWidget(oneLetter);
    codeLayout->addWidget(threeLetter_);
    (preset.threeLetter ? threeLetter_ : oneLetter)->setChecked(true);
    groups->addWidget(font);
    groups->addWidget(code);
    layout->addLayout(groups);

    auto* commentRow = new QHBoxLayout;
    comment_ = new QLineEdit(qt::fromCp1252(preset.comment), this);
    comment_->setObjectName(QStringLiteral("comment"));
    auto* commentLabel = new QLabel(QStringLiteral("&Comment:"), this);
    commentLabel->setBuddy(comment_);
    commentRow->addWidget(commentLabel);
    commentRow->addWidget(comment_);
    layout->addLayout(commentRow);

    omitHeader_->setChecked(preset.omitHeader);
    extended_->setChecked(preset.extendedInfo);
    mark10_->setChecked(preset.mark10);
    double_->setChecked(preset.doubleSpacing);
    omitModified_->setChecked(preset.omitModifiedInfo);
    colour_->setChecked(preset.colour);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

ReportOptions PrintSequenceDialog::options() const {
    ReportOptions options;
    options.omitHeader = omitHeader_->isChecked();
    options.extendedInfo = extended_->isChecked();
    options.mark10 = mark10_->isChecked();
    options.doubleSpacing = double_->isChecked();
    options.omitModifiedInfo = omitModified_->isChecked();
    options.colour = colour_->isChecked();
    for (size_t k = 0; k < 3; ++k)
        if (sizes_[k]->isChecked()) options.fontPoints = kReportPoints[k];
    options.threeLetter = threeLetter_->isChecked();
    options.comment = qt::toCp1252(comment_->text());
    return options;
}

}  // namespace korva
