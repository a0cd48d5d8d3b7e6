#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

namespace kmenak {

class DBGrid;

// A caption written upwards (turned by 90 degrees), for narrow columns.
class VerticalLabel : public QWidget {
    Q_OBJECT
public:
    explicit VerticalLabel(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A strip of vertical captions, to be placed right above a grid: each caption
// stands centred over its column and follows it when the column is moved,
// resized or scrolled; it is hidden while its column is hidden or out of view.
class ColumnCaptions : public QWidget {
    Q_OBJECT
public:
    explicit ColumnCaptions(DBGrid* grid, QWidget* parent = nullptr);

    // One caption per column, by field name, replacing the previous ones.
    void setCaptions(const QList<QPair<QString, QString>>& captions);
    VerticalLabel* label(const QString& field) const;
    DBGrid* grid() const;
    QSize sizeHint() const override;

    // Places the captions over their columns as they are now.
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<DBGrid> grid_;
    QList<QPair<QString, VerticalLabel*>> labels_;
};

} // namespace kmenak
