#include "seqio/ui/convert_dna_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace korva {

StopDiagram::StopDiagram(const DnaConversion& conversion, QWidget* parent) : QWidget(parent), conversion_(conversion) {
    setMinimumHeight(90);
}

void StopDiagram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const int margin = 8;
    const int width = std::max(1, this->width() - 2 * margin);
    const int step = std::max(1, (height() - 2 * margin) / kReadingFrames);
    for (int k = 1; k <= kReadingFrames; ++k) {
        const int y = margin + (k - 1) * step + step / 2;
        painter.setPen(palette().color(QPalette::Text));
        painter.drawLine(margin, y, margin + width, y);
        painter.setPen(QPen(Qt::red, 2));
        for (double mark : conversion_.stopMarks(k)) {
            const int x = margin + static_cast<int>(mark * width);
            painter.drawLine(x, y - step / 3, x, y + step / 3);
        }
    }
}

TConvertDNAdlg::TConvertDNAdlg(std::string_view dna, std::string name, QWidget* parent)
    : QDialog(parent), conversion_(dna, std::move(name)) {
    setWindowTitle(tr("Convert DNA sequence to protein"));
    auto* frames = new QGridLayout;
    auto* group = new QButtonGroup(this);
    for (int k = 1; k <= kReadingFrames; ++k) {
        frameButtons_[k] = new QRadioButton(qt::fromCp1252(DnaConversion::frameButtonText(k)), this);
        frameLabels_[k] = new QLabel(qt::fromCp1252(conversion_.frameLabel(k)), this);
        group->addButton(frameButtons_[k], k);
        frames->addWidget(frameButtons_[k], k - 1, 0);
        frames->addWidget(frameLabels_[k], k - 1, 1);
    }
    auto* diagram = new StopDiagram(conversion_, this);
    frames->addWidget(diagram, 0, 2, kReadingFrames, 1);
    frames->setColumnStretch(2, 1);
    longestOnly_ = new QCheckBox(tr("&Longest ORF only"), this);
    caption_ = new QLabel(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setFont(QFont(QStringLiteral("Courier New")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TConvertDNAdlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TConvertDNAdlg::reject);
    connect(group, &QButtonGroup::idClicked, this, [this](int k) {
        conversion_.selectFrame(k);
        showProtein();
    });
    connect(longestOnly_, &QCheckBox::toggled, this, [this](bool on) {
        conversion_.setLongestOnly(on);
        showProtein();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(longestOnly_);
    layout->addWidget(caption_);
    layout->addWidget(memo_);
    layout->addWidget(buttons);
    frameButtons_[conversion_.selectedFrame()]->setChecked(true);
    showProtein();
    resize(640, 480);
}

void TConvertDNAdlg::showProtein() {
    caption_->setText(qt::fromCp1252(conversion_.proteinCaption()));
    memo_->setPlainText(qt::fromCp1252(conversion_.proteinText()));
}

void TConvertDNAdlg::accept() {
    protein_ = qt::toCp1252(memo_->toPlainText());
    QDialog::accept();
}

}  // namespace korva
