#include "platform/qt/icons.h"

#include <QString>

// The resources live in this static library; a program that links it must still register them once.
static void initIconResources() { Q_INIT_RESOURCE(korva_icons); }

namespace korva::qt {
namespace {

QIcon ownIcon(const char* name) {
    static const bool registered = [] {
        initIconResources();
        return true;
    }();
    (void)registered;
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(name)));
}

}  // namespace

QIcon themedIcon(const char* themeName, const char* ownName) {
    if (themeName && QIcon::hasThemeIcon(QString::fromLatin1(themeName)))
        return QIcon::fromTheme(QString::fromLatin1(themeName));
    return ownIcon(ownName);
}

QIcon korvaIcon() { return ownIcon("korva3"); }
QIcon sorvikIcon() { return ownIcon("sorvik"); }

}  // namespace korva::qt
