#pragma once

#include "base/event.h"
#include "widgets/gridlayoutfile.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace kmenak {

struct AppPaths;
class Dialogs;
class ScreenRegistry;
class ScreenZoom;
class TFGlobal;
class ZoomBar;

// The main window: the buttons that open the working screens, the three
// database-maintenance actions, the line saying which ledger is open, the
// version label, the zoom bar and the status line. Its
// creation places the database files, before the data module exists.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const AppPaths& paths, QWidget* parent = nullptr);

    // The data module and the dialogs, once the data module exists.
    void setDataModule(TFGlobal* global, Dialogs* dialogs);

    QLabel* LVerze() const { return lVerze_; }
    // Where the user works: the enterprise, the year and the data folder.
    QLabel* LEvidence() const { return lEvidence_; }
    ZoomBar* zoomBar() const { return zoomBar_; }
    ScreenZoom* zoom() const { return zoom_; }
    // The button with this caption.
    QPushButton* button(const QString& caption) const { return buttons_.value(caption); }

    // Once, when every screen exists: a screen's button shows it, the
    // screens' grids are written to the layout file on exit and the screens
    // are told when the data are replaced; the window is then laid out.
    // Closing the main window closes every open screen of a button first, and
    // stays when one of them stays.
    void addScreens(const ScreenRegistry& registry);
    // A grid whose column layout is written to the ini file on exit.
    void registerGridLayout(const QString& section, std::function<GridLayoutFile::Columns()> columns);

    // Runs after a restore or an empty database has replaced the data.
    void afterDataReplaced(std::function<void()> action) { afterDataReplaced_.append(std::move(action)); }

    // The maintenance buttons, as clicking them does.
    void ZalohaClick();
    void ObnovaClick();
    void PrazdnaClick();

signals:
    // The window closed: the application ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPushButton* addButton(const QString& caption, const QString& hint);
    void runMaintenance(const std::function<void()>& action);
    void dataReplaced();
    void showLedger();

    const AppPaths& paths_;
    TFGlobal* global_ = nullptr;
    Dialogs* dialogs_ = nullptr;
    QMap<QString, QPushButton*> buttons_;
    QList<QPushButton*> actionButtons_;
    QGridLayout* buttonGrid_;
    QList<QPointer<QWidget>> screens_;
    QList<QPair<QString, std::function<GridLayoutFile::Columns()>>> gridLayouts_;
    QList<std::function<void()>> afterDataReplaced_;
    std::vector<Subscription> subscriptions_;
    QLabel* lEvidence_;
    QLabel* lVerze_;
    ZoomBar* zoomBar_;
    ScreenZoom* zoom_ = nullptr;
};

} // namespace kmenak
