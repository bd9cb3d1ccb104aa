#pragma once
// "Setup proxy infomation": the proxy of the settings (section PROXY). The password is never part of it: it is
// asked once per run when the first transfer needs it.
#include <QDialog>

#include "core/settings.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace korva {

class TSetProxyDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetProxyDlg(const proxyRec& proxy, QWidget* parent = nullptr);
    proxyRec proxy() const;

private:
    QLineEdit* server_;
    QLineEdit* user_;
    QSpinBox* port_;
    QCheckBox* enabled_;
};

}  // namespace korva
