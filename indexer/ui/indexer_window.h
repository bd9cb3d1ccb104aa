#pragma once
// The database indexer's single window. For now it only introduces the program; the conversions and index
// builders arrive with the indexer engine.
#include <QMainWindow>

namespace korva {

class TindexerFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TindexerFrm(QWidget* parent = nullptr);
};

}  // namespace korva
