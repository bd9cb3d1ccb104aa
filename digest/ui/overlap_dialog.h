#pragma once
// "Select cleavage definition from which to remove overlaps": one definition of a joined specificity, for
// Remove partials.
#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

namespace korva {

class TOverlapDlg : public QDialog {
    Q_OBJECT
public:
    TOverlapDlg(const std::vector<std::string>& definitions, QWidget* parent = nullptr);

    // The chosen definition; empty when none is selected.
    std::string definition() const;
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_;
    std::vector<std::string> definitions_;
};

}  // namespace korva
