#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QPushButton;

namespace kmenak {

class TFGlobal;

// "Změnit rok": asks for the year the new opening state of the year-end
// closing belongs to.
class TFDialogZmenaRoku : public QDialog {
    Q_OBJECT
public:
    explicit TFDialogZmenaRoku(TFGlobal& global, QWidget* parent = nullptr);

    // Offers the years with the proposed one in the box, without showing.
    void fill(const QList<int>& years, int proposed);
    // Shows the dialog with the years offered. "Ano" gives the typed year
    // (the year after the current one when the text is no number); "Ne",
    // Esc or closing gives the proposed year.
    int askYear(const QList<int>& years, int proposed);

    QComboBox* ComboBoxRok() const { return rok_; }
    QPushButton* OKBtn() const { return ok_; }
    QPushButton* CancelBtn() const { return cancel_; }

private:
    QComboBox* rok_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kmenak
