#pragma once

#include "data/dataset.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QToolButton;

namespace kmenak {

class Dialogs;

// A row of buttons that move through a dataset and add, delete, edit, post,
// cancel and re-read its rows. Buttons are enabled as the dataset allows.
// Insert always appends at the end of the dataset.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)
    static constexpr int kButtonCount = 10;

    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return dataSet_; }
    // Where questions and errors go; message boxes when none is set.
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

    // Shows exactly these buttons, in their fixed order.
    void setVisibleButtons(const QList<Button>& buttons);
    void setButtonVisible(Button button, bool visible);
    bool isButtonVisible(Button button) const;
    void setHint(Button button, const QString& hint);
    QString hint(Button button) const;
    QToolButton* button(Button button) const { return buttons_[int(button)]; }

    // Delete asks "Vymazat záznam ?" first; on by default.
    void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
    bool confirmDelete() const { return confirmDelete_; }

    // Runs a button's action as pressing it does (nothing when disabled).
    void click(Button button);

    // Called before an action; false stops it.
    std::function<bool(Button)> beforeAction;
    // Called after an action that was carried out (not after a declined
    // deletion, a cancelling event or an error).
    std::function<void(Button)> clicked;

private:
    void updateButtons();

    QPointer<DataSet> dataSet_;
    Dialogs* dialogs_ = nullptr;
    bool confirmDelete_ = true;
    std::array<QToolButton*, kButtonCount> buttons_{};
    QList<QMetaObject::Connection> connections_;
};

} // namespace kmenak
