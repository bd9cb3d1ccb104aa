#include "ms/ui/exclusion_list_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/mass_table.h"
#include "core/settings.h"
#include "core/ui/base_seq_window.h"
#include "digest/parent_peptides.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

constexpr int kCopiedTicks = 20;

QGroupBox* group(const char* title, QWidget* parent) {
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    box->setLayout(new QVBoxLayout);
    return box;
}

QRadioButton* radio(QGroupBox* box, const QString& text, QButtonGroup* buttons = nullptr, int id = -1) {
    auto* button = new QRadioButton(text, box);
    box->layout()->addWidget(button);
    if (buttons) buttons->addButton(button, id);
    return button;
}

}  // namespace

TExclLstDlg::TExclLstDlg(std::vector<ExclusionPeptide> peptides, const ExclusionEnvironment& environment, QWidget* parent)
    : QDialog(parent), wizard_(std::move(peptides), environment) {
    setObjectName(QStringLiteral("TExclLstDlg"));
    setWindowTitle(QString::fromLatin1(kExclusionCaption.data(), static_cast<int>(kExclusionCaption.size())));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    // Page 1: which peptides, in which forms.
    auto* page1 = new QWidget;
    auto* l1 = new QVBoxLayout(page1);
    QGroupBox* existing = group("Existing &modifications", page1);
    radio(existing, QStringLiteral("Calculate only as full modifications"))->setChecked(true);
    partial_ = radio(existing, QStringLiteral("Calculate also as partial modifications"));
    QGroupBox* extract = group("&Extract peptides", page1);
    radio(extract, QStringLiteral("All peptides"))->setChecked(true);
    modifiedOnly_ = radio(extract, QStringLiteral("Modified peptides only"));
    l1->addWidget(existing);
    l1->addWidget(extract);
    l1->addStretch();
    pages_->addWidget(page1);

    // Page 2: the variable modification and the charges.
    auto* page2 = new QWidget;
    auto* l2 = new QVBoxLayout(page2);
    QGroupBox* variable = group("&Add the following variable modification", page2);
    variable_ = new QButtonGroup(this);
    radio(variable, QStringLiteral("No modification"), variable_, static_cast<int>(VariableModification::None))->setChecked(true);
    radio(variable, QStringLiteral("Oxidation   [M]"), variable_, static_cast<int>(VariableModification::Oxidation));
    radio(variable, QStringLiteral("Pyro-Glu [Nt-Q]"), variable_, static_cast<int>(VariableModification::PyroGlu));
    QGroupBox* charges = group("&Include charge state", page2);
    const char* chargeTexts[] = {"", "1 - singly", "2 - doubly", "3 - triply", "4 - quadruply"};
    for (int z = 1; z <= kMaxExclusionCharge; ++z) {
        charges_[static_cast<size_t>(z)] = new QCheckBox(QString::fromLatin1(chargeTexts[z]), charges);
        charges->layout()->addWidget(charges_[static_cast<size_t>(z)]);
    }
    charges_[1]->setChecked(true);
    l2->addWidget(variable);
    l2->addWidget(charges);
    l2->addStretch();
    pages_->addWidget(page2);

    // Page 3: how the lines look.
    auto* page3 = new QWidget;
    auto* l3 = new QVBoxLayout(page3);
    QGroupBox* format = group("&Output format", page3);
    format_ = new QButtonGroup(this);
    for (int f = 1; f <= kExclusionFormats; ++f) {
        const std::string_view caption = ExclusionFormatCaption(static_cast<ExclusionFormat>(f));
        radio(format, QString::fromLatin1(caption.data(), static_cast<int>(caption.size())), format_, f)->setChecked(f == 1);
    }
    QGroupBox* mode = group("&Mass mode", page3);
    average_ = radio(mode, QStringLiteral("Average mass"));
    radio(mode, QStringLiteral("Monoisotopic mass"))->setChecked(true);
    auto* differenceRow = new QHBoxLayout;
    differenceRow->addWidget(new QLabel(QStringLiteral("Minimum mass difference:"), page3));
    difference_ = new QLineEdit(QString::fromStdString(formatFixed(kDefaultMinDifference, 3)), page3);
    difference_->setObjectName(QStringLiteral("minDifference"));
    differenceRow->addWidget(difference_);
    l3->addWidget(format);
    l3->addWidget(mode);
    l3->addLayout(differenceRow);
    l3->addStretch();
    pages_->addWidget(page3);

    // Page 4: the review.
    auto* page4 = new QWidget;
    auto* l4 = new QHBoxLayout(page4);
    auto* left = new QVBoxLayout;
    reviewLabel_ = new QLabel(page4);
    review_ = new QListWidget(page4);
    review_->setObjectName(QStringLiteral("reviewList"));
    copy_ = new QPushButton(QStringLiteral("C&opy"), page4);
    left->addWidget(reviewLabel_);
    left->addWidget(review_);
    left->addWidget(copy_);
    l4->addLayout(left);
    auto* hints = new QLabel(QString::fromLatin1(kExclusionHint1.data(), static_cast<int>(kExclusionHint1.size())) +
                                 QStringLiteral("\n\n") +
                                 QString::fromLatin1(kExclusionHint2.data(), static_cast<int>(kExclusionHint2.size())),
                             page4);
    hints->setWordWrap(true);
    l4->addWidget(hints, 1);
    pages_->addWidget(page4);

    auto* buttons = new QHBoxLayout;
    pageLabel_ = new QLabel(this);
    previous_ = new QPushButton(QStringLiteral("&Previous"), this);
    next_ = new QPushButton(QStringLiteral("&Next"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(pageLabel_);
    buttons->addStretch();
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    next_->setDefault(true);

    connect(next_, &QPushButton::clicked, this, &TExclLstDlg::nextPage);
    connect(previous_, &QPushButton::clicked, this, &TExclLstDlg::previousPage);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy_, &QPushButton::clicked, this, &TExclLstDlg::copyList);
    showPage();
}

void TExclLstDlg::readControls() {
    ExclusionOptions& o = wizard_.options();
    o.partial = partial_->isChecked();
    o.modifiedOnly = modifiedOnly_->isChecked();
    o.variable = static_cast<VariableModification>(variable_->checkedId());
    for (int z = 1; z <= kMaxExclusionCharge; ++z) o.charges[static_cast<size_t>(z)] = charges_[static_cast<size_t>(z)]->isChecked();
    o.format = static_cast<ExclusionFormat>(format_->checkedId());
    o.massType = average_->isChecked() ? kAverageMass : kMonoMass;
    o.minDifference = parseDouble(difference_->text().toStdString()).value_or(0);
}

void TExclLstDlg::showPage() {
    pages_->setCurrentIndex(wizard_.page() - 1);
    pageLabel_->setText(QString::fromStdString(wizard_.pageCaption()));
    previous_->setVisible(wizard_.previousVisible());
    next_->setText(QString::fromStdString(wizard_.nextCaption()));
}

void TExclLstDlg::nextPage() {
    readControls();
    std::optional<Message> message;
    const ExclusionWizard::Step step = wizard_.next(message);
    if (message) showMessages({*message});
    if (step == ExclusionWizard::Step::Stay) return;
    // The difference the list was thinned with, written back as it was used.
    difference_->setText(QString::fromStdString(formatFixed(wizard_.options().minDifference, 3)));
    review_->clear();
    for (const std::string& line : wizard_.lines()) review_->addItem(QString::fromStdString(line));
    reviewLabel_->setText(QString::fromStdString(wizard_.reviewCaption()));
    if (step == ExclusionWizard::Step::Save) {
        if (save()) accept();
        return;
    }
    showPage();
}

void TExclLstDlg::previousPage() {
    wizard_.previous();
    showPage();
}

void TExclLstDlg::copyList() {
    std::string text;
    for (const std::string& line : wizard_.lines()) text += line + '\n';
    QApplication::clipboard()->setText(QString::fromStdString(text));
    messages().showTransient(kExclusionCopiedMessage, kCopiedTicks);
    accept();
}

bool TExclLstDlg::save() {
    qt::DialogRequest ask;
    ask.kind = qt::DialogRequest::Kind::SaveFile;
    ask.title = QStringLiteral("Save exclusion list");
    ask.filters = {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*.*)")};
    const auto answer = qt::askUser(this, ask);
    if (!answer || answer->path.isEmpty()) {
        showError(kNoFileNameMessage);
        return false;
    }
    const WriteResult written = writeFileAtomically(answer->path.toStdString(), wizard_.fileText());
    if (!written) {
        // The list stays on the last page, to be saved elsewhere or copied.
        showError(written.error);
        return false;
    }
    return true;
}

qt::ChildWindow* RunExclusionList(tBaseSeq* opener) {
    const std::vector<PeptideRecord>* peptides = ParentPeptides();
    if (!opener || !peptides) return nullptr;
    TExclLstDlg dialog(ExclusionPeptides(*peptides, opener->record()), MakeExclusionEnvironment(globalMassTable().elements),
                       QApplication::activeWindow());
    qt::runModal(dialog);
    return nullptr;
}

}  // namespace korva
