#pragma once
// "Edit enzyme specificity": the name and the cleavage specificity of one enzyme slot, with the help lines of
// the rule language. OK hands both back; the specificity is typed in upper case.
#include <QDialog>

#include <string>

class QLineEdit;

namespace korva {

class TeditEnzymeDlg : public QDialog {
    Q_OBJECT
public:
    TeditEnzymeDlg(const std::string& name, const std::string& specificity, QWidget* parent = nullptr);

    std::string name() const;          // engine text
    std::string specificity() const;   // upper case, at most 32 characters
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* specificityEdit() const { return specificity_; }

private:
    QLineEdit* name_;
    QLineEdit* specificity_;
};

}  // namespace korva
