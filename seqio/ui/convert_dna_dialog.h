#pragma once
// "Convert DNA sequence to protein": the six reading frames of a DNA text with their stops and open reading
// frames; OK hands back the chosen frame's protein (or its longest open reading frame).
#include <QDialog>
#include <QWidget>

#include <array>
#include <string>

#include "seqio/dna_translation.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace korva {

// Six horizontal lines, one per frame, with a mark at every stop.
class StopDiagram : public QWidget {
    Q_OBJECT
public:
    StopDiagram(const DnaConversion& conversion, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {420, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const DnaConversion& conversion_;
};

class TConvertDNAdlg : public QDialog {
    Q_OBJECT
public:
    TConvertDNAdlg(std::string_view dna, std::string name, QWidget* parent = nullptr);

    const DnaConversion& conversion() const { return conversion_; }
    QRadioButton* frameButton(int k) const { return frameButtons_[k]; }
    QLabel* frameLabel(int k) const { return frameLabels_[k]; }
    QCheckBox* longestOnlyBox() const { return longestOnly_; }
    QLabel* proteinCaption() const { return caption_; }
    QPlainTextEdit* proteinMemo() const { return memo_; }
    // The protein text after OK (the memo's text as the user left it).
    const std::string& protein() const { return protein_; }

public slots:
    void accept() override;

private:
    void showProtein();

    DnaConversion conversion_;
    std::array<QRadioButton*, kReadingFrames + 1> frameButtons_{};
    std::array<QLabel*, kReadingFrames + 1> frameLabels_{};
    QCheckBox* longestOnly_ = nullptr;
    QLabel* caption_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    std::string protein_;
};

}  // namespace korva
