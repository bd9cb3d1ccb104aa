#pragma once
// "Enable/disable modifications": one line per modification of the peptide with a tick; OK hands the ticks back.
#include <QDialog>

#include <vector>

#include "ms/fragment_session.h"

class QListWidget;

namespace korva {

class TChkBoxDlg : public QDialog {
    Q_OBJECT
public:
    TChkBoxDlg(const FragmentSession& session, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    // The ticks in modification order.
    std::vector<bool> ticks() const;
    void setAll(bool on);

private:
    QListWidget* list_ = nullptr;
};

}  // namespace korva
