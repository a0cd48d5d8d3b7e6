#pragma once

#include "reports/les101.h"
#include "widgets/screen.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kmenak {

class TFGlobal;
class ZoomBar;

// "VKL": the indicators of the statistical report "Les 1-01" computed from
// the documents, copied to the clipboard or written into the report's
// workbook.
class TFvkl : public QWidget, public ScreenBase {
    Q_OBJECT
public:
    explicit TFvkl(TFGlobal& global, QWidget* parent = nullptr);
    ~TFvkl() override;

    std::optional<MainWindowButton> mainWindowButton() const override;
    // The figures as showing the screen reads them.
    void prepareForPicture() override;

    // Recomputes the indicators with the screen's own switch and puts the
    // grid on its first row.
    void ObnovVKl();
    // The grid's lines as "Kopírovat" copies them: the titles, then one
    // line per row, tab-separated; none for an empty table.
    void DBGridToSl(QStringList& lines) const;

    // The controls' actions, as using them does.
    void CBPotvrzeneClick();
    void BBCopyClick();
    void BBExcelClick();
    void BBHlavniOknoClick();

    const QList<Les101Row>& rows() const { return rows_; }
    QTabWidget* PageControl() const { return tabs_; }
    QTableWidget* DBG101() const { return grid_; }
    QCheckBox* CBPotvrzene() const { return potvrzene_; }
    QPushButton* BBCopy() const { return copy_; }
    QPushButton* BBExcel() const { return excel_; }
    QPushButton* BBHlavniOkno() const { return hlavniOkno_; }
    QPushButton* BBZpet() const { return zpet_; }
    ZoomBar* zoomBar() const { return zoomBar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRows();

    QList<Les101Row> rows_;
    QTabWidget* tabs_;
    QTableWidget* grid_;
    QCheckBox* potvrzene_;
    QPushButton* copy_;
    QPushButton* excel_;
    QPushButton* hlavniOkno_;
    QPushButton* zpet_;
    ZoomBar* zoomBar_;
};

} // namespace kmenak
