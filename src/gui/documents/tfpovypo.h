#pragma once

#include "widgets/screen.h"

#include <QDialog>
#include <QString>

#include <memory>

class QLineEdit;
class QPushButton;
class QShowEvent;
class QTableWidget;

namespace kmenak {

class CodeChoice;
class TFGlobal;

// "Pohyb, výkon, podvýkon": the chooser of a production record's movement
// kind, performance and sub-performance, each list following the one
// before it. The choice itself is CodeChoice's; this shows it.
//
// Use: set sPohyb, sVykon, sPodvykon (the full ID_Podvykon), exec(); after
// QDialog::Accepted they hold the chosen codes.
class TFPoVyPo : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    explicit TFPoVyPo(TFGlobal& global, QWidget* parent = nullptr);
    ~TFPoVyPo() override;

    QString sPohyb;
    QString sVykon;
    QString sPodvykon;

    // Fills the three lists from the strings, as showing the chooser does.
    void Pohyby();
    // OK: the selected rows into the strings, then the chooser closes.
    void BBOKClick();

    QTableWidget* SGPohyb() const { return pohyb_; }
    QTableWidget* SGVykon() const { return vykon_; }
    QTableWidget* SGPodvykon() const { return podvykon_; }
    QLineEdit* EPohybPopis() const { return pohybPopis_; }
    QLineEdit* EVykonPopis() const { return vykonPopis_; }
    QLineEdit* EPodvykonPopis() const { return podvykonPopis_; }
    QPushButton* BBOK() const { return ok_; }
    QPushButton* BBZpet() const { return zpet_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The lists and the boxes under them as the choice stands.
    void showChoice();
    void rowSelected(QTableWidget* list);

    std::unique_ptr<CodeChoice> choice_;
    QTableWidget* pohyb_;
    QTableWidget* vykon_;
    QTableWidget* podvykon_;
    QLineEdit* pohybPopis_;
    QLineEdit* vykonPopis_;
    QLineEdit* podvykonPopis_;
    QPushButton* ok_;
    QPushButton* zpet_;
};

} // namespace kmenak
