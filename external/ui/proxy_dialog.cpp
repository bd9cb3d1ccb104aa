/*
 * Edits a copy of a proxy record. The constructor fills the form from the record it is given, and
 * proxy() builds a new record from the fields, which the caller reads once the dialog has been
 * accepted. The dialog never writes the settings itself, and the record carries no password.
 */
#include "external/ui/proxy_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/qt/qt_text.h"

namespace korva {

TSetProxyDlg::TSetProxyDlg(const proxyRec& proxy, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSetProxyDlg"));
    setWindowTitle(QStringLiteral("Setup proxy infomation"));
    auto* form = new QFormLayout(this);
    server_ = new QLineEdit(qt::fromCp1252(proxy.serverName), this);
    server_->setObjectName(QStringLiteral("serverEdit"));
    user_ = new QLineEdit(qt::fromCp1252(proxy.userName), this);
    user_->setObjectName(QStringLiteral("userEdit"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("portEdit"));
    // The range is that of a TCP port number, so any stored port in it shows unchanged; QSpinBox
    // clamps a value outside it, so a stored 70000 shows as 65535.
    port_->setRange(0, 65535);
    port_->setValue(proxy.port);
    enabled_ = new QCheckBox(QStringLiteral("Use pro&xy settings"), this);
    enabled_->setObjectName(QStringLiteral("useProxyBox"));
    enabled_->setChecked(proxy.enabled);
    form->addRow(QStringLiteral("&Server name"), server_);
    form->addRow(QStringLiteral("&User name"), user_);
    form->addRow(QStringLiteral("&Port number"), port_);
    form->addRow(enabled_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Builds a new record from the widgets on every call, so it reflects the fields as they stand when
// called.
proxyRec TSetProxyDlg::proxy() const {
    proxyRec proxy;
    // Names are trimmed, so a stray leading or trailing space does not count as another server or
    // user when the caller compares them with the old settings.
    proxy.serverName = qt::toCp1252(server_->text().trimmed());
    proxy.userName = qt::toCp1252(user_->text().trimmed());
    proxy.port = port_->value();
    proxy.enabled = enabled_->isChecked();
    return proxy;
}

}  // namespace korva
